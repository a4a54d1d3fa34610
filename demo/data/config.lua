-- Settings of the demo game, read once at start-up before anything else.
Config = {
    cvDefaultLanguage = "en",
    cvDisablePauseScreen = false,
}

DefineCVar("cvDemoGreeting", "string", "Welcome to the Meridel demo")
DefineCVar("cvDemoShowIntro", "bool", true)

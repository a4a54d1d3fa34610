// The game program's entry point: registers the subsystems and hands over to GameMain.
#include "Engine/Foundation/App.h"

int main(int argumentCount, char** arguments) {
    // Subsystems not registered here run as their do-nothing defaults.
    ZYL::RegisterAppSubsystems({});
    ZYL::GameMain(argumentCount, arguments);
}

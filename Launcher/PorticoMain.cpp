// Entry point of the launcher `portico`.
#include "Launcher/PorticoApp.h"
#include "Platform/System/StandardDescriptors.h"
#include "Platform/System/TerminationSignals.h"

int main() {
    // Closed outputs would be taken by the next descriptor opened, and the game inherits them.
    ZYL::OpenNullOntoClosedStandardDescriptors();
    // A write to a closed pipe (its output, a dropped connection) fails where it is made.
    ZYL::IgnoreBrokenPipe();
    ZYL::CPorticoApp application;
    application.InitInstance();
    return 0;
}

// Entry point of the launcher `portico`.
#include "Launcher/PorticoApp.h"

int main() {
    ZYL::CPorticoApp application;
    application.InitInstance();
    return 0;
}

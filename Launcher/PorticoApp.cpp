// The launcher's application object and the libraries it sets up for the whole run.
#include "Launcher/PorticoApp.h"

#include "Launcher/PorticoDlg.h"

#include <curl/curl.h>

namespace ZYL {

CPorticoApp::CPorticoApp() {
    // Once, before any request: libcurl's global set-up is not safe to leave to a later, lazy use.
    curl_global_init(CURL_GLOBAL_DEFAULT);
}

CPorticoApp::~CPorticoApp() {
    curl_global_cleanup();
}

bool CPorticoApp::InitInstance() {
    CPorticoDlg dialog;
    dialog.DoModal();
    return false;
}

} // namespace ZYL

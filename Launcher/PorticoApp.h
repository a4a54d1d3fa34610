// The launcher's application: runs the dialog once and ends.
#pragma once

namespace ZYL {

class CPorticoApp {
public:
    CPorticoApp();
    ~CPorticoApp();
    CPorticoApp(const CPorticoApp&) = delete;
    CPorticoApp& operator=(const CPorticoApp&) = delete;

    // Runs the dialog modally; returns false, so that the program ends afterwards.
    bool InitInstance();
};

} // namespace ZYL

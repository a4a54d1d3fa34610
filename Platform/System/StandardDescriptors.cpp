// Closed standard descriptors are filled with /dev/null at start-up.
#include "Platform/System/StandardDescriptors.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace ZYL {

void OpenNullOntoClosedStandardDescriptors() {
    for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
        const int opened = open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened < 0 || opened == descriptor) continue;
        // open takes the lowest free number: a lower one when its own open failed before.
        dup2(opened, descriptor);
        close(opened);
    }
}

} // namespace ZYL

#include "terminalfiles/Sqlite.h"

#include <algorithm>
#include <cstdlib>

#include <dirent.h>

namespace platform {

// The process's open file descriptors.
std::vector<int> openDescriptors() {
    std::vector<int> out;
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return out;
    const int own = ::dirfd(dir);
    while (const dirent* e = ::readdir(dir)) {
        char* end = nullptr;
        const long fd = std::strtol(e->d_name, &end, 10);
        if (end != e->d_name && *end == '\0' && fd != own) out.push_back(int(fd));
    }
    ::closedir(dir);
    std::sort(out.begin(), out.end());
    return out;
}

QString quoted(const QString& name) { return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"'; }

}  // namespace platform

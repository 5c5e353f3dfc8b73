// The replace of a terminal's live file in a process of its own, killed at the Nth write it makes:
// every write, truncation and flush to any file SQLite opens counts, and at the Nth the process
// ends at once, as a program killed there does (no statement is finished, no lock let go by hand).
//   terminal_replace_probe <top> <inner> <name> <source> <fetched> <fresh|-> <N>
// Prints the replace's status and the count left of N when it finishes (N larger than the writes
// it makes).
#include "terminalfiles/TerminalFiles.h"

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// The default VFS that every shim call forwards to. It is set in main before any file is opened.
sqlite3_vfs* base = nullptr;
// Counted operations left before the process ends. It starts at the N given on the command line.
long countdown = 0;

void counted() {
    // The count is checked before forwarding, so the Nth operation never reaches the disk. _exit
    // skips atexit handlers and stdio flushing, and leaves SQLite no chance to unlock or close;
    // the exit status is 9. With N = 3, the third counted call ends the process.
    if (--countdown == 0) ::_exit(9);
}

// The sqlite3_file header comes first, so SQLite's pointer can be cast to ShimFile. The real
// file's storage follows it in the same block, sized by szOsFile.
struct ShimFile {
    sqlite3_file file;
    sqlite3_file* real;
};
sqlite3_file* realOf(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f)->real; }

int shimClose(sqlite3_file* f) {
    // Only a real file that was given methods by its open has anything to close.
    const int rc = realOf(f)->pMethods ? realOf(f)->pMethods->xClose(realOf(f)) : SQLITE_OK;
    return rc;
}
int shimRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return realOf(f)->pMethods->xRead(realOf(f), b, n, o); }
int shimWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
    // Writes, truncations and syncs each count one before they are forwarded.
    counted();
    return realOf(f)->pMethods->xWrite(realOf(f), b, n, o);
}
int shimTruncate(sqlite3_file* f, sqlite3_int64 size) {
    counted();
    return realOf(f)->pMethods->xTruncate(realOf(f), size);
}
int shimSync(sqlite3_file* f, int flags) {
    counted();
    return realOf(f)->pMethods->xSync(realOf(f), flags);
}
int shimFileSize(sqlite3_file* f, sqlite3_int64* s) { return realOf(f)->pMethods->xFileSize(realOf(f), s); }
int shimLock(sqlite3_file* f, int l) { return realOf(f)->pMethods->xLock(realOf(f), l); }
int shimUnlock(sqlite3_file* f, int l) { return realOf(f)->pMethods->xUnlock(realOf(f), l); }
int shimCheckReserved(sqlite3_file* f, int* r) { return realOf(f)->pMethods->xCheckReservedLock(realOf(f), r); }
int shimFileControl(sqlite3_file* f, int op, void* a) { return realOf(f)->pMethods->xFileControl(realOf(f), op, a); }
int shimSectorSize(sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
int shimDevice(sqlite3_file* f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); }
int shimShmMap(sqlite3_file* f, int i, int s, int e, void volatile** p) {
    return realOf(f)->pMethods->xShmMap(realOf(f), i, s, e, p);
}
int shimShmLock(sqlite3_file* f, int o, int n, int fl) { return realOf(f)->pMethods->xShmLock(realOf(f), o, n, fl); }
void shimShmBarrier(sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); }
int shimShmUnmap(sqlite3_file* f, int d) { return realOf(f)->pMethods->xShmUnmap(realOf(f), d); }
int shimFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return realOf(f)->pMethods->xFetch(realOf(f), o, n, p); }
int shimUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return realOf(f)->pMethods->xUnfetch(realOf(f), o, p); }

// This is a version 3 table, so SQLite may use the shared-memory and fetch methods. Each one is
// forwarded unchanged.
const sqlite3_io_methods shimMethods = {
    3,           shimClose,       shimRead,      shimWrite,         shimTruncate,   shimSync,
    shimFileSize, shimLock,       shimUnlock,    shimCheckReserved, shimFileControl, shimSectorSize,
    shimDevice,  shimShmMap,      shimShmLock,   shimShmBarrier,    shimShmUnmap,   shimFetch,
    shimUnfetch,
};

int shimOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* out) {
    ShimFile* s = reinterpret_cast<ShimFile*>(f);
    // s + 1 points just past the ShimFile header, into the szOsFile bytes reserved for the real
    // file.
    s->real = reinterpret_cast<sqlite3_file*>(s + 1);
    // The real file starts zeroed, so its pMethods is null unless the base open sets it.
    std::memset(s->real, 0, size_t(base->szOsFile));
    const int rc = base->xOpen(base, name, s->real, flags, out);
    // On failure f gets no methods, so SQLite makes no calls on it.
    f->pMethods = rc == SQLITE_OK ? &shimMethods : nullptr;
    return rc;
}
int shimDelete(sqlite3_vfs*, const char* name, int sync) {
    // A delete, such as a journal or side file being removed, counts as a write.
    counted();
    return base->xDelete(base, name, sync);
}
int shimAccess(sqlite3_vfs*, const char* name, int flags, int* out) { return base->xAccess(base, name, flags, out); }
int shimFullPathname(sqlite3_vfs*, const char* name, int n, char* out) { return base->xFullPathname(base, name, n, out); }

}  // namespace

int main(int argc, char** argv) {
    // The program name plus the seven arguments.
    if (argc != 8) {
        std::fprintf(stderr, "uso: %s top inner name source fetched fresh N\n", argv[0]);
        return 2;
    }
    base = sqlite3_vfs_find(nullptr);
    // The copy is static so it outlives the registration. It keeps the default VFS's other calls
    // and replaces open, delete, access and full pathname.
    static sqlite3_vfs shim = *base;
    shim.zName = "kavro_kill_shim";
    // Each file SQLite allocates holds the ShimFile header and the real file behind it.
    shim.szOsFile = int(sizeof(ShimFile)) + base->szOsFile;
    shim.xOpen = shimOpen;
    shim.xDelete = shimDelete;
    shim.xAccess = shimAccess;
    shim.xFullPathname = shimFullPathname;
    // The shim is registered as the default, so connections opened without naming a VFS go through
    // it.
    sqlite3_vfs_register(&shim, 1);
    // An N of 0, a negative N or text that is not a number never reaches 0 after a decrement, so
    // the process is never ended.
    countdown = std::atol(argv[7]);

    const terminalfiles::FileLocation live{QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]),
                                      QString::fromLocal8Bit(argv[3])};
    terminalfiles::LiveFileState state;
    state.fetched = QByteArray(argv[5]);
    // "-" stands for no fresh entry.
    if (std::strcmp(argv[6], "-") != 0) state.fresh << QByteArray(argv[6]);
    const terminalfiles::ReplaceResult r = terminalfiles::replaceLiveFile(QString::fromLocal8Bit(argv[4]), live, state);
    // Prints the status, the count left and the outcome's text. For example, N = 1000 with 40
    // counted operations prints 960.
    std::printf("%d %ld %s\n", int(r.status), countdown, r.outcome.description.toLocal8Bit().constData());
    return 0;
}

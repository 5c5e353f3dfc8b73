/*
 * Maps operating-system error codes to the four failure kinds the program tells apart and to the
 * Spanish text it shows for each. It also builds FileOutcome values from a kind or a raw error,
 * and forms a FileLocation's path. fromError first classifies the error, then lets a full disk
 * replace the classified text while keeping the classified kind.
 */
#include "terminalfiles/FileOutcome.h"

#include <QDir>
#include <cerrno>

namespace terminalfiles {

// The tests run in order and the first match wins; an error that matches none of them, including
// one from another category, ends as AccessError.
FileFailure classifyFileError(const std::error_code& e) {
    using std::errc;
    if (!e) return FileFailure::None;
    if (e == errc::filename_too_long || e == errc::invalid_argument || e == errc::illegal_byte_sequence)
        return FileFailure::BadName;
    if (e == errc::permission_denied || e == errc::operation_not_permitted || e == errc::device_or_resource_busy ||
        e == errc::text_file_busy || e == errc::resource_unavailable_try_again || e == errc::no_lock_available)
        return FileFailure::InUse;
    if (e == errc::no_such_file_or_directory || e == errc::not_a_directory || e == errc::no_such_device ||
        e == errc::no_such_device_or_address || e == errc::host_unreachable || e == errc::network_unreachable ||
        e == errc::network_down || e == errc::timed_out || e == errc::connection_refused ||
        e == errc::connection_reset || e == errc::connection_aborted)
        return FileFailure::PathNotFound;
    // A share whose server went away (stale handle, host down, medium gone).
    if (e.category() == std::generic_category() || e.category() == std::system_category()) {
        if (e.value() == ESTALE || e.value() == EHOSTDOWN || e.value() == ENOMEDIUM) return FileFailure::PathNotFound;
    }
    return FileFailure::AccessError;
}

bool isDiskFull(const std::error_code& e) {
    return (e.category() == std::generic_category() || e.category() == std::system_category()) &&
           (e.value() == ENOSPC || e.value() == EDQUOT);
}

QString fileFailureText(FileFailure failure) {
    switch (failure) {
        case FileFailure::None: return QString();
        case FileFailure::BadName: return QStringLiteral("Nombre o número de archivo incorrecto");
        case FileFailure::InUse: return QStringLiteral("Permiso denegado");
        case FileFailure::AccessError: return QStringLiteral("Error de acceso a la ruta o el archivo");
        case FileFailure::PathNotFound: return QStringLiteral("No se encontró la ruta de acceso");
    }
    return QString();
}

FileOutcome FileOutcome::failed(FileFailure failure, const QString& detail) {
    FileOutcome o;
    o.failure = failure;
    o.description = fileFailureText(failure);
    if (!detail.isEmpty()) o.description += QStringLiteral(" (") + detail + u')';
    return o;
}

// A full disk keeps the classified kind and only changes the text: ENOSPC with detail "x" matches
// no list in classifyFileError, so it gives AccessError, diskFull true and "No queda espacio en el
// disco (x)".
FileOutcome FileOutcome::fromError(const std::error_code& error, const QString& detail) {
    FileOutcome o = failed(classifyFileError(error), detail);
    o.diskFull = isDiskFull(error);
    if (o.diskFull) o.description = QStringLiteral("No queda espacio en el disco");
    if (o.diskFull && !detail.isEmpty()) o.description += QStringLiteral(" (") + detail + u')';
    return o;
}

// An empty inner adds no separator: top "/mnt/t", inner "", name "a.db" gives "/mnt/t/a.db", and
// inner "x/y" gives "/mnt/t/x/y/a.db"; cleanPath also drops doubled or trailing slashes.
QString FileLocation::path() const {
    return QDir::cleanPath((inner.isEmpty() ? top : top + u'/' + inner) + u'/' + name);
}

}  // namespace terminalfiles

#include "platform/FileDialog.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>

namespace platform {
namespace {

// The file list of Qt's own dialog (where the system offers none) in Spanish: Qt's translations
// leave a file's kind in English ("Folder", "sql File") and write its date with the system's
// month names; here the kind is said in Spanish and the date day first in digits.
class SpanishFileList final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || !index.isValid() || (index.column() != 2 && index.column() != 3))
            return QIdentityProxyModel::data(index, role);
        const QFileInfo info = files->fileInfo(mapToSource(index));
        if (index.column() == 3)
            return info.lastModified().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
        if (info.isRoot()) return QStringLiteral("Unidad");
        if (info.isDir()) return QStringLiteral("Carpeta");
        const QString suffix = info.suffix();
        return suffix.isEmpty() ? QStringLiteral("Archivo") : QStringLiteral("Archivo ") + suffix.toUpper();
    }
};

class QtFileDialogService final : public FileDialogService {
public:
    QString getOpenFileName(QWidget* parent, const OpenFileRequest& r) override {
        QFileDialog dialog(parent, r.title, r.folder, r.filter);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setProxyModel(new SpanishFileList(&dialog));
        if (dialog.exec() != QDialog::Accepted) return QString();
        return dialog.selectedFiles().value(0);
    }
};
std::unique_ptr<FileDialogService>& slot() {
    static std::unique_ptr<FileDialogService> s = std::make_unique<QtFileDialogService>();
    return s;
}
}  // namespace

FileDialogService& fileDialogService() { return *slot(); }

std::unique_ptr<FileDialogService> setFileDialogService(std::unique_ptr<FileDialogService> service) {
    auto old = std::move(slot());
    slot() = service ? std::move(service) : std::make_unique<QtFileDialogService>();
    return old;
}
}  // namespace platform

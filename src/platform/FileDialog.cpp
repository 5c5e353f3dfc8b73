#include "platform/FileDialog.h"

#include <QFileDialog>

namespace platform {
namespace {
class QtFileDialogService final : public FileDialogService {
public:
    QString getOpenFileName(QWidget* parent, const OpenFileRequest& r) override {
        return QFileDialog::getOpenFileName(parent, r.title, r.folder, r.filter);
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

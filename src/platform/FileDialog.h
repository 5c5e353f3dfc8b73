#pragma once
// The common "open a file" dialog behind a service, so tests can answer it.
#include <QString>
#include <memory>

class QWidget;

namespace platform {

struct OpenFileRequest {
    QString title;
    QString folder;   // initial folder
    QString filter;   // Qt filter text, e.g. "Scripts (*.sql)"
};

class FileDialogService {
public:
    virtual ~FileDialogService() = default;
    // The chosen path, or an empty text when the user cancelled.
    virtual QString getOpenFileName(QWidget* parent, const OpenFileRequest& request) = 0;
};

FileDialogService& fileDialogService();
std::unique_ptr<FileDialogService> setFileDialogService(std::unique_ptr<FileDialogService> service);

}  // namespace platform

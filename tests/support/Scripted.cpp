/*
 * Installs the scripted message-box and file-dialog doubles and keeps raw pointers to them,
 * because ownership passes to the platform services while boxes() and files() must still reach
 * them. show() records each request, then answers from the queue, running any queued side action
 * first.
 */
#include "support/Scripted.h"

#include "platform/Activation.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace testsupport {
namespace {
// Null until installScriptedServices() runs; boxes() and files() dereference them without a check.
ScriptedMessages* g_boxes = nullptr;
ScriptedFiles* g_files = nullptr;
}  // namespace

platform::MsgAnswer ScriptedMessages::show(const platform::MsgBoxRequest& request) {
    shown_.append(request);
    // As the program's box closes: the field the message is about has the keyboard.
    struct Closing {
        QPointer<QWidget> field;
        ~Closing() {
            if (field) platform::KeyboardPlace::of(field).giveBack();
        }
    } closing{request.field};
    if (!answers_.empty()) {
        const auto [answer, meanwhile] = answers_.front();
        answers_.pop_front();
        if (meanwhile) meanwhile();
        // A queueEnter() entry holds no answer, so the request's default answer is used.
        return answer ? *answer : platform::defaultAnswer(request);
    }
    if (request.buttons == platform::MsgButtons::Ok) return platform::MsgAnswer::Ok;
    ADD_FAILURE() << "unexpected message box with a choice: " << request.text.toStdString();
    return platform::MsgAnswer::Cancel;
}

QStringList ScriptedMessages::texts() const {
    QStringList t;
    for (const auto& r : shown_) t << r.text;
    return t;
}

QString ScriptedFiles::getOpenFileName(QWidget*, const platform::OpenFileRequest& request) {
    asked_.append(request);
    // Nothing queued gives a null QString.
    if (paths_.empty()) return QString();
    QString p = paths_.front();
    paths_.pop_front();
    return p;
}

void installScriptedServices() {
    auto b = std::make_unique<ScriptedMessages>();
    g_boxes = b.get();
    platform::setMessageService(std::move(b));
    auto f = std::make_unique<ScriptedFiles>();
    g_files = f.get();
    platform::setFileDialogService(std::move(f));
}

ScriptedMessages& boxes() { return *g_boxes; }
ScriptedFiles& files() { return *g_files; }

}  // namespace testsupport

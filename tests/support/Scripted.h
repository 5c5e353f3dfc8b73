#pragma once
// Scripted doubles of the message-box and file-dialog services. Each box shown is recorded; its
// answer comes from the queue (OK / the default button when the queue is empty and the box has
// a single button). A box with a choice and no queued answer fails the running test. Each request
// keeps the box's default button; queueEnter answers with it, as Enter on the real box does.
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"

#include <QList>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <utility>

namespace testsupport {

class ScriptedMessages : public platform::MessageService {
public:
    platform::MsgAnswer show(const platform::MsgBoxRequest& request) override;

    void queue(platform::MsgAnswer answer) { answers_.push_back({answer, {}}); }
    // The next box is answered with Enter: its default button.
    void queueEnter() { answers_.push_back({std::nullopt, {}}); }
    // The answer, and what happens (as the person answering makes it happen) before it is given.
    void queue(platform::MsgAnswer answer, std::function<void()> meanwhile) {
        answers_.push_back({answer, std::move(meanwhile)});
    }
    const QList<platform::MsgBoxRequest>& shown() const { return shown_; }
    QStringList texts() const;
    void clear() { shown_.clear(); answers_.clear(); }
    bool pending() const { return !answers_.empty(); }

private:
    QList<platform::MsgBoxRequest> shown_;
    std::deque<std::pair<std::optional<platform::MsgAnswer>, std::function<void()>>> answers_;
};

class ScriptedFiles : public platform::FileDialogService {
public:
    QString getOpenFileName(QWidget* parent, const platform::OpenFileRequest& request) override;
    void queue(const QString& path) { paths_.push_back(path); }
    const QList<platform::OpenFileRequest>& asked() const { return asked_; }
    void clear() { paths_.clear(); asked_.clear(); }

private:
    QList<platform::OpenFileRequest> asked_;
    std::deque<QString> paths_;
};

void installScriptedServices();
// The installed doubles (cleared by every database/window fixture's SetUp).
ScriptedMessages& boxes();
ScriptedFiles& files();

}  // namespace testsupport

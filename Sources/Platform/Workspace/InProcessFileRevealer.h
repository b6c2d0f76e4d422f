#pragma once

#include "Platform/Workspace/FileRevealer.h"

namespace orvel {

// A file revealer for tests: records every reveal and answers with the outcome the test set.
class InProcessFileRevealer final : public FileRevealer {
public:
    Outcome outcome = Outcome::shownByFileManager;

    void reveal(const QList<QUrl>& files, Completion completion) override;

    // The files of every reveal, in order.
    [[nodiscard]] const QList<QList<QUrl>>& reveals() const { return m_reveals; }

private:
    QList<QList<QUrl>> m_reveals;
};

} // namespace orvel

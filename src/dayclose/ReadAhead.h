#pragma once
// The end of day's reading ahead: a terminal's live file fetched into its copy and the copy read
// (checked open, day tables, next sold-line number, content digest) on a thread of its own, ahead of
// the terminal's turn, while the terminals before it are staged. File work alone: the central
// database hears nothing of it.
#include "dayclose/DayImport.h"
#include "terminalfiles/TerminalFiles.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace dayclose {

// What a terminal's fetched copy gives before the central database hears of it: the copy opened
// checked (else why not: it is removed), its day tables being read, its next sold-line number and
// its content's digest (empty: it could not be read). File work alone, on whatever thread.
struct CopyRead {
    QString problem;
    std::optional<DayTablesRead> tables;
    qint64 folio = 0;
    QString folioProblem;
    QByteArray content;
    QString day;   // the work day the file sells on (its FECHA_TRABAJO), "" when it names none
};

// `numbers`: the new numbers the terminal's sales go by (DayTablesRead).
CopyRead readCopy(const terminalfiles::FileLocation& copy, int id, const QString& name, const NewNumbers& numbers);

// A terminal's first fetch and, when it brought the file, what its copy gives: worked out on a
// thread of its own ahead of the terminal's turn, while the terminals before it are staged.
struct Gathered {
    terminalfiles::FetchResult fetched;
    std::optional<CopyRead> read;
};

Gathered gather(const terminalfiles::FileLocation& live, const terminalfiles::FileLocation& copy, int waitMs, int id,
                const QString& name, const NewNumbers& numbers);

// The terminals gathered ahead of the one being staged.
inline constexpr int kGatheredAhead = 4;

}  // namespace dayclose

#pragma once
// The print queue of ticket jobs. A job is opened for a printer, receives its texts one at a time
// and goes out whole when it is closed: nothing of a job reaches a printer or a file before that,
// so a job that is never closed (a ticket that failed half-way) leaves nothing behind.
//
// Texts are in the ticket mark-up: "<N>" a new line, "<B>" and "</B>" bold on and off, "<H>" and
// "</H>" double height on and off, CR LF a line break inside a text; each text begins on a line of
// its own. Tickets are 32 columns wide, or as wide as their longest line up to 48 columns (the
// type made smaller to fit the roll); a line past 48 columns goes on on the next at a blank.
//
// Where a closed job goes:
//   - setting Printing/SpoolFolder set: one text file per job in that folder, written whole or not
//     at all, named "<kind>_<printer>_<yyyyMMdd_HHmmss_zzz>_<job>.txt", holding the job's texts as
//     they were added (mark-up kept), each followed by CR LF, in UTF-8;
//   - else setting Printing/PdfFolder set: a PDF of the ticket in that folder;
//   - else the default printer.
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

namespace reports {

class CtlColaImpresion : public QObject {
    Q_OBJECT
public:
    explicit CtlColaImpresion(QObject* parent = nullptr);
    ~CtlColaImpresion() override;

    // Opens a job of the kind ("T" ticket) for the printer (its id) on behalf of `solicitante`;
    // returns the job's number.
    qint32 Abre_Trabajo(const QString& tipo, double impresora, const QString& solicitante);
    // Adds a text to an open job; a job that is not open is left alone.
    void Agrega_Texto(qint32 trabajo, const QString& texto);
    // Sends the job out and forgets it. False when the job is not open or could not be written
    // or printed whole (errorString() says why); nothing of it is left then.
    bool Cierra_Trabajo(qint32 trabajo);

    QString errorString() const { return error_; }
    // The file the last closed job was written to ("" for a printer).
    QString lastJobFile() const { return lastFile_; }
    // Jobs opened and not yet closed.
    int openJobs() const { return int(jobs_.size()); }

    // The ticket's lines as printed: mark-up turned into line breaks, bold and double height gone.
    static QStringList plainLines(const QStringList& texts);

private:
    struct Job {
        QString tipo;
        double impresora = 0;
        QString solicitante;
        QStringList texts;
    };
    bool writeSpool(const QString& folder, qint32 number, const Job& job);
    bool print(const QString& pdfFolder, qint32 number, const Job& job);

    QHash<qint32, Job> jobs_;
    QString error_;
    QString lastFile_;
};

}  // namespace reports

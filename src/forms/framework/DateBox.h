#pragma once
// The date box of the program: a date edit with its calendar that also
// takes a date typed as a person types it.
//
// - A click into the box, or reaching it with Tab, readies it for typing: the first digit typed
//   starts a new date. Digits fill the day, the month and the year in the order the box shows
//   them ("03122026" gives 03/12/2026); a separator ("/", "-", ".", a blank) closes the day or month
//   typed so far ("3/12/2026"). Backspace takes back the last digit typed.
// - The date is taken as soon as its four-digit year is complete, and otherwise when the typing
//   ends (Enter, Tab, the focus leaving the box): a two-digit year is one of 2000 to 2099.
//   A date that cannot be (31/02/2026, a missing month or year) is refused with a message, and
//   the box shows the date it held before.
// - The year always shows with its four digits: a short system date form with a two-digit year
//   is widened, so that the century typed is never lost from sight.
// - The arrow keys and the calendar work on the shown date as in any date edit; Tab and
//   Shift+Tab leave the box.
#include <QDateEdit>
#include <QString>

namespace forms {

class DateBox : public QDateEdit {
    Q_OBJECT
public:
    // `format` is a display form of QDateTimeEdit ("dd/MM/yyyy"); a two-digit year is widened.
    explicit DateBox(const QString& format, QWidget* parent = nullptr);

    // Takes the date being typed, if any (as Enter does). False when it was refused.
    bool finishTyping();
    // Drops the date being typed, if any: the box shows its date again.
    void cancelTyping();
    bool typing() const { return typing_; }

    // The form with the year widened to four digits.
    static QString fourDigitYear(QString format);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum Part { Day, Month, Year };
    void typeDigit(QChar digit);
    void closePart();
    void showTyped();
    void startFresh();
    void showDate();

    QList<Part> order_;   // the parts in the order the box shows them
    QChar separator_ = QLatin1Char('/');
    bool fresh_ = false;     // the next digit starts a new date
    bool typing_ = false;
    bool finishing_ = false;
    QString parts_[3];       // what has been typed of day, month and year
    int current_ = 0;        // index into order_ of the part being typed
};

}  // namespace forms

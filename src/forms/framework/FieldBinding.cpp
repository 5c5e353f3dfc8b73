/*
 * Keeps form controls in step with a recordset's current row. One FieldBinder per recordset,
 * created on the first bind and installed as that recordset's view, holds the bindings. As the
 * view it receives showField to copy values in, and fieldsChanged to refresh each binding's field
 * index from its saved name. Each control's change signal writes back through a lambda that is
 * muted while refreshing_ is set, so copying a row into the controls never writes it back.
 */
#include "forms/framework/FieldBinding.h"

#include "centraldb/FieldValues.h"
#include "centraldb/Recordset.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVector>

namespace forms {

using centraldb::Recordset;

namespace {

void showValue(QWidget* w, const QVariant& v) {
    const QString text = centraldb::displayText(v);
    if (auto* dt = qobject_cast<QDateTimeEdit*>(w)) {
        // A QDate becomes midnight of that day, and a string is tried first as dd/MM/yyyy and then
        // as ISO, so "05/03/2026" gives 5 March 2026. A null or unparsable value shows the minimum
        // date time, which a box with special value text displays as that text.
        QDateTime when = v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
        if (v.typeId() == QMetaType::QString) {
            when = QDateTime::fromString(v.toString(), QStringLiteral("dd/MM/yyyy"));
            if (!when.isValid()) when = QDateTime::fromString(v.toString(), Qt::ISODate);
        }
        dt->setDateTime(when.isValid() ? when : dt->minimumDateTime());
    } else if (auto* le = qobject_cast<QLineEdit*>(w)) {
        // Text is set only when it differs, so an unchanged value raises no textChanged and no
        // write.
        if (le->text() != text) le->setText(text);
    } else if (auto* pt = qobject_cast<QPlainTextEdit*>(w)) {
        if (pt->toPlainText() != text) pt->setPlainText(text);
    } else if (auto* cb = qobject_cast<QCheckBox*>(w)) {
        // The box is checked only for a valid, non-null value that is the string "true" or
        // converts to a non-zero integer; a null leaves it unchecked.
        cb->setChecked(v.isValid() && !v.isNull() && (v.toString() == QLatin1String("true") || v.toInt() != 0));
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        if (combo->isEditable()) {
            if (combo->currentText() != text) combo->setEditText(text);
        } else {
            // A fixed list selects the item matching the text regardless of case; no match gives
            // index -1, so nothing is selected.
            combo->setCurrentIndex(combo->findText(text, Qt::MatchFixedString));
        }
    } else if (auto* lb = qobject_cast<QLabel*>(w)) {
        lb->setText(text);
    }
}

// The controls bound to one recordset: its view, a child object of it (goes with it).
class FieldBinder : public QObject, public centraldb::RecordsetView {
public:
    // Parenting to the recordset makes the binder go with it; the constructor registers the binder
    // as the recordset's view.
    explicit FieldBinder(Recordset* recordset) : QObject(recordset), rs_(recordset) { rs_->setView(this); }
    // Cuts every control connection, so no write lambda capturing this runs once the binder is
    // gone.
    ~FieldBinder() override {
        for (auto& b : bindings_) disconnect(b.connection);
    }

    static FieldBinder* of(Recordset& recordset) {
        // Reuses the view when it already is a binder; otherwise a new binder is made, and it sets
        // itself as the view.
        if (auto* binder = dynamic_cast<FieldBinder*>(recordset.view())) return binder;
        return new FieldBinder(&recordset);
    }

    void bind(QWidget* control, const QString& field);
    void unbindAll() {
        for (auto& b : bindings_) disconnect(b.connection);
        bindings_.clear();
    }

    void showField(int field) override;
    void fieldsChanged() override {
        // Looks each field up again by name. A name the new field set lacks gives -1, so that
        // control is then neither shown nor written.
        for (auto& b : bindings_) b.field = rs_->fieldIndex(b.name);
    }

private:
    struct Binding {
        QPointer<QWidget> widget;
        QString name;
        int field = -1;
        QMetaObject::Connection connection;
    };
    // Reads the control's current index rather than the one captured at bind time, so writes
    // follow a field renumbered by fieldsChanged.
    int fieldOf(const QWidget* control) const {
        int field = -1;
        for (const auto& bound : bindings_)
            if (bound.widget == control) field = bound.field;
        return field;
    }

    Recordset* rs_;
    QVector<Binding> bindings_;
    // Set while showField copies values in, so the change signals those copies raise are not
    // written back.
    bool refreshing_ = false;
};

void FieldBinder::bind(QWidget* control, const QString& field) {
    const int f = rs_->fieldIndex(field);
    // An unknown name raises ItemNotFound before any binding changes.
    if (f < 0)
        throw centraldb::DbException(centraldb::DbError{centraldb::dberr::ItemNotFound,
                                                      QStringLiteral("No se encontró el campo ") + field,
                                                      QStringLiteral("Recordset")});
    // Keeps the recordset's own spelling of the name; fieldsChanged uses it to find the field
    // again.
    const QString name = rs_->fieldName(f);
    control->setProperty("DataField", name);
    // Binding a control again drops its old binding and connection, so it writes to the new field
    // only.
    for (int i = 0; i < bindings_.size(); ++i) {
        if (bindings_[i].widget == control) {
            disconnect(bindings_[i].connection);
            bindings_.remove(i);
            break;
        }
    }
    Binding b;
    b.widget = control;
    b.name = name;
    b.field = f;
    // The guard turns null if the control is destroyed, and the write lambda then does nothing.
    QPointer<QWidget> guard(control);
    auto write = [this, guard](const QVariant& v) {
        // Writes are skipped while refreshing, after the control is gone, or with no current row.
        // A DbException from setValue is swallowed.
        if (refreshing_ || !guard || !rs_->hasCurrent()) return;
        const int field = fieldOf(guard);
        if (field < 0) return;
        try {
            rs_->setValue(field, v);
        } catch (const centraldb::DbException&) {
            // a control cannot report an error; the value stays as typed
        }
    };
    auto asField = [this, guard](const QString& text) -> QVariant {
        // An emptied box stores NULL in a non-string field, such as a cleared number, and an empty
        // string in a text field; an out-of-range index keeps the empty text.
        if (!text.isEmpty()) return text;
        const int field = fieldOf(guard);
        if (field >= 0 && field < rs_->fieldCount() && !centraldb::recordset::isStringType(rs_->fieldType(field)))
            return QVariant();
        return text;
    };
    if (auto* dt = qobject_cast<QDateTimeEdit*>(control)) {
        const bool dateOnly = qobject_cast<QDateEdit*>(control) != nullptr;
        b.connection = connect(dt, &QDateTimeEdit::dateTimeChanged, this, [write, dt, dateOnly](const QDateTime& v) {
            // With special value text set, the minimum date stands for no date and writes NULL.
            // Otherwise a QDateEdit writes a QDate and a QDateTimeEdit writes the full date and
            // time.
            if (!dt->specialValueText().isEmpty() && v == dt->minimumDateTime()) write(QVariant());
            else write(dateOnly ? QVariant(v.date()) : QVariant(v));
        });
    } else if (auto* le = qobject_cast<QLineEdit*>(control)) {
        b.connection = connect(le, &QLineEdit::textChanged, this, [write, asField](const QString& t) { write(asField(t)); });
    } else if (auto* pt = qobject_cast<QPlainTextEdit*>(control)) {
        b.connection = connect(pt, &QPlainTextEdit::textChanged, this,
                               [write, asField, pt] { write(asField(pt->toPlainText())); });
    } else if (auto* cb = qobject_cast<QCheckBox*>(control)) {
        b.connection = connect(cb, &QCheckBox::toggled, this, [write](bool on) { write(on ? 1 : 0); });
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        b.connection = connect(combo, &QComboBox::currentTextChanged, this, [write, asField](const QString& t) { write(asField(t)); });
    }
    bindings_.append(b);
    // Shows the current row in every binding at once, the new control included.
    showField(-1);
}

void FieldBinder::showField(int field) {
    if (bindings_.isEmpty()) return;
    const bool have = rs_->hasCurrent();
    // Saves and restores the flag, so a nested call leaves it as the outer call had set it.
    const bool was = refreshing_;
    refreshing_ = true;
    for (const auto& b : bindings_)
        if (b.widget && b.field >= 0 && (field < 0 || b.field == field))
            showValue(b.widget, have && b.field < rs_->fieldCount() ? rs_->value(b.field) : QVariant());
    refreshing_ = was;
}

}  // namespace

void bindField(Recordset& recordset, QWidget* control, const QString& field) {
    // A null control is ignored, and the binder is created on the first bind.
    if (!control) return;
    FieldBinder::of(recordset)->bind(control, field);
}

void unbindFields(Recordset& recordset) {
    // Does nothing when the recordset's view is not a binder; the same holds for
    // refreshBoundFields.
    if (auto* binder = dynamic_cast<FieldBinder*>(recordset.view())) binder->unbindAll();
}

void refreshBoundFields(Recordset& recordset) {
    if (auto* binder = dynamic_cast<FieldBinder*>(recordset.view())) binder->showField(-1);
}

void showFieldValue(QWidget* control, const QVariant& value) {
    if (control) showValue(control, value);
}

QVariant controlState(const QWidget* w) {
    // Dispatches on the same widget classes as setControlState, so a value read here can be put
    // back on the same control.
    if (auto* dt = qobject_cast<const QDateTimeEdit*>(w)) return dt->dateTime();
    if (auto* le = qobject_cast<const QLineEdit*>(w)) return le->text();
    if (auto* pt = qobject_cast<const QPlainTextEdit*>(w)) return pt->toPlainText();
    if (auto* cb = qobject_cast<const QCheckBox*>(w)) return cb->isChecked();
    if (auto* combo = qobject_cast<const QComboBox*>(w)) return combo->currentText();
    if (auto* lb = qobject_cast<const QLabel*>(w)) return lb->text();
    return QVariant();
}

void setControlState(QWidget* w, const QVariant& state) {
    if (auto* dt = qobject_cast<QDateTimeEdit*>(w)) {
        dt->setDateTime(state.toDateTime());
    } else if (auto* le = qobject_cast<QLineEdit*>(w)) {
        if (le->text() != state.toString()) le->setText(state.toString());
    } else if (auto* pt = qobject_cast<QPlainTextEdit*>(w)) {
        if (pt->toPlainText() != state.toString()) pt->setPlainText(state.toString());
    } else if (auto* cb = qobject_cast<QCheckBox*>(w)) {
        cb->setChecked(state.toBool());
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // An editable combo takes the text as it is; a fixed one selects the matching item, or
        // none.
        if (combo->isEditable()) combo->setEditText(state.toString());
        else combo->setCurrentIndex(combo->findText(state.toString(), Qt::MatchFixedString));
    } else if (auto* lb = qobject_cast<QLabel*>(w)) {
        lb->setText(state.toString());
    }
}

}  // namespace forms

/*
 * Builds and runs the filter dialog. The caller fills parallel lists: LstCampos and the hidden
 * LstCamposBD hold captions and SELECT expressions row for row, while CmbCampos and filterColumns_
 * hold condition captions and columns index for index. The arrow buttons move rows between the
 * available and selected lists, keeping each caption with its expression. ejecutar joins the
 * selected expressions into a SELECT over LsTabla, adds the condition built by condicion, loads
 * the result into sprResultados and keeps it in result_. Printing and preview share
 * prepararImpresion.
 */
#include "forms/framework/FrmCatFiltro.h"

#include "data/ClsAdo.h"
#include "data/Routines.h"
#include "forms/framework/GridRecordset.h"
#include "grid/Grid.h"
#include "grid/GridPreview.h"
#include "platform/MessageBox.h"
#include "platform/System.h"

#include <algorithm>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace forms {

namespace {

// The plain operators, offered ahead of Parecido and Entre and joined to the column exactly as
// written.
const QStringList kComparators = {QStringLiteral("="),  QStringLiteral("<"), QStringLiteral("<="),
                                  QStringLiteral(">="), QStringLiteral(">"), QStringLiteral("<>")};

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // Not auto-default, so focusing a button does not take Enter away from the explicit default,
    // CmdEjecutar.
    b->setAutoDefault(false);
    return b;
}

// A LIKE pattern from the user's text: its own % _ \ match literally, "*" stands for any text.
QString likePattern(const QString& text) {
    // Makes the text's own LIKE specials literal before '*' is turned into '%', then quotes the
    // result through sqlText; "a*b" gives the pattern a%b.
    QString w = data::escapeLike(text);
    w.replace(QLatin1Char('*'), QLatin1Char('%'));
    return data::sqlText(w);
}

bool parseInteger(const QString& text, qint64& value) {
    bool ok = false;
    // Blanks are trimmed; an empty, non-numeric or out-of-range text fails.
    value = text.trimmed().toLongLong(&ok);
    return ok;
}

}  // namespace

QString FrmCatFiltro::tituloImpresion() { return QStringLiteral("KAVRO VARAZOVA"); }

FrmCatFiltro::FrmCatFiltro(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmCatFiltro"));
    setWindowTitle(QStringLiteral("Filtro"));
    setModal(true);

    auto list = [this](const char* name) {
        auto* l = new QListWidget(this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    LstCampos = list("LstCampos");
    LstCamposBD = list("LstCamposBD");
    LstCampos_sel = list("LstCampos_sel");
    LstCampos_selBD = list("LstCampos_selBD");
    // The hidden lists hold the SELECT expressions row for row with the visible captions, and
    // share their grid cells.
    LstCamposBD->hide();
    LstCampos_selBD->hide();

    CmbCampos = new QComboBox(this);
    CmbCampos->setObjectName(QStringLiteral("CmbCampos"));
    // Like a drop-down list, nothing is chosen until the user chooses.
    connect(CmbCampos->model(), &QAbstractItemModel::rowsInserted, this, [this] {
        if (!CmbCampos->property("kavro_chosen").toBool()) CmbCampos->setCurrentIndex(-1);
    });
    connect(CmbCampos, &QComboBox::activated, this, [this] { CmbCampos->setProperty("kavro_chosen", true); });

    CmbCondicion = new QComboBox(this);
    CmbCondicion->setObjectName(QStringLiteral("CmbCondicion"));
    CmbCondicion->addItems(kComparators + QStringList{QStringLiteral("Parecido"), QStringLiteral("Entre")});
    // No operator is selected at first; condicion falls back to the first one, '='.
    CmbCondicion->setCurrentIndex(-1);
    TxtCondicion = new QLineEdit(this);
    TxtCondicion->setObjectName(QStringLiteral("TxtCondicion"));
    lblY = new QLabel(QStringLiteral("Y"), this);
    lblY->setObjectName(QStringLiteral("lblY"));
    TxtCondicion2 = new QLineEdit(this);
    TxtCondicion2->setObjectName(QStringLiteral("TxtCondicion2"));
    lblY->hide();
    TxtCondicion2->hide();
    connect(CmbCondicion, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        // Only Entre shows the second value box and its "Y" label.
        const bool entre = text == QLatin1String("Entre");
        lblY->setVisible(entre);
        TxtCondicion2->setVisible(entre);
    });

    cmbOrientacion = new QComboBox(this);
    cmbOrientacion->setObjectName(QStringLiteral("cmbOrientacion"));
    cmbOrientacion->addItems({QStringLiteral("Horizontal"), QStringLiteral("Vertical")});
    cmbOrientacion->setCurrentIndex(1);

    sprResultados = new grid::Grid(this);
    sprResultados->setObjectName(QStringLiteral("sprResultados"));
    Preview = new grid::GridPreview(this);
    Preview->setObjectName(QStringLiteral("Preview"));
    // The preview shares the grid's cell and stays hidden until vistaPrevia.
    Preview->hide();

    CmdSeleccionaruno = makeButton(this, "CmdSeleccionaruno", QStringLiteral(">"));
    CmdSelecciionarTodos = makeButton(this, "CmdSelecciionarTodos", QStringLiteral(">>"));
    CmdDesSeleccionaruno = makeButton(this, "CmdDesSeleccionaruno", QStringLiteral("<"));
    CmdDesSeleccionarTodos = makeButton(this, "CmdDesSeleccionarTodos", QStringLiteral("<<"));
    CmdEjecutar = makeButton(this, "CmdEjecutar", QStringLiteral("&Ejecutar"));
    cmdPreview = makeButton(this, "cmdPreview", QStringLiteral("&Vista previa"));
    CmdImprimir = makeButton(this, "CmdImprimir", QStringLiteral("&Imprimir"));
    CmdCerrar = makeButton(this, "CmdCerrar", QStringLiteral("&Cerrar"));
    CmdEjecutar->setDefault(true);

    // Layout: field lists with the move buttons, the condition, the result and the commands.
    auto* moves = new QVBoxLayout;
    moves->addStretch();
    for (QPushButton* b : {CmdSeleccionaruno, CmdSelecciionarTodos, CmdDesSeleccionaruno, CmdDesSeleccionarTodos})
        moves->addWidget(b);
    moves->addStretch();
    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Campos disponibles:"), this), 0, 0);
    fields->addWidget(new QLabel(QStringLiteral("Campos seleccionados:"), this), 0, 2);
    fields->addWidget(LstCampos, 1, 0);
    fields->addWidget(LstCamposBD, 1, 0);
    fields->addLayout(moves, 1, 1);
    fields->addWidget(LstCampos_sel, 1, 2);
    fields->addWidget(LstCampos_selBD, 1, 2);

    auto* condition = new QHBoxLayout;
    condition->addWidget(new QLabel(QStringLiteral("Campo:"), this));
    condition->addWidget(CmbCampos, 2);
    condition->addWidget(new QLabel(QStringLiteral("Condición:"), this));
    condition->addWidget(CmbCondicion);
    condition->addWidget(TxtCondicion, 2);
    condition->addWidget(lblY);
    condition->addWidget(TxtCondicion2, 2);

    auto* commands = new QHBoxLayout;
    commands->addWidget(new QLabel(QStringLiteral("Orientación:"), this));
    commands->addWidget(cmbOrientacion);
    commands->addStretch();
    for (QPushButton* b : {CmdEjecutar, cmdPreview, CmdImprimir, CmdCerrar}) commands->addWidget(b);

    auto* result = new QGridLayout;
    result->addWidget(sprResultados, 0, 0);
    result->addWidget(Preview, 0, 0);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(condition);
    layout->addLayout(result, 1);
    layout->addLayout(commands);
    resize(760, 600);

    connect(CmdSeleccionaruno, &QPushButton::clicked, this,
            [this] { mover(LstCampos, LstCamposBD, LstCampos_sel, LstCampos_selBD, false); });
    connect(CmdSelecciionarTodos, &QPushButton::clicked, this,
            [this] { mover(LstCampos, LstCamposBD, LstCampos_sel, LstCampos_selBD, true); });
    connect(CmdDesSeleccionaruno, &QPushButton::clicked, this,
            [this] { mover(LstCampos_sel, LstCampos_selBD, LstCampos, LstCamposBD, false); });
    connect(CmdDesSeleccionarTodos, &QPushButton::clicked, this,
            [this] { mover(LstCampos_sel, LstCampos_selBD, LstCampos, LstCamposBD, true); });
    connect(CmdEjecutar, &QPushButton::clicked, this, &FrmCatFiltro::ejecutar);
    connect(cmdPreview, &QPushButton::clicked, this, &FrmCatFiltro::vistaPrevia);
    connect(CmdImprimir, &QPushButton::clicked, this, &FrmCatFiltro::imprimir);
    // Cerrar rejects the dialog, which ends the exec call in showFilter.
    connect(CmdCerrar, &QPushButton::clicked, this, &QDialog::reject);
}

FrmCatFiltro::~FrmCatFiltro() = default;

// Appends only; the position must match the CmbCampos item added with it.
void FrmCatFiltro::Asigna_Campos(const QString& psCampo) { filterColumns_.append(psCampo); }

void FrmCatFiltro::mover(QListWidget* from, QListWidget* fromBD, QListWidget* to, QListWidget* toBD, bool all) {
    // Moves the caption row and, when present, the expression at the same index, so both pairs of
    // lists stay aligned.
    auto moveRow = [&](int row) {
        to->addItem(from->takeItem(row));
        if (row < fromBD->count()) toBD->addItem(fromBD->takeItem(row));
    };
    if (all) {
        while (from->count() > 0) moveRow(0);
    } else {
        const int row = from->currentRow();
        if (row < 0) return;
        moveRow(row);
    }
    // Clears the current row in both lists, so the next move needs a fresh pick.
    from->setCurrentRow(-1);
    to->setCurrentRow(-1);
}

FrmCatFiltro::ColumnKind FrmCatFiltro::tipoColumna(const QString& column) const {
    // Probes the column's type with SELECT MAX over the table text with its trailing " WHERE" cut,
    // so "Categoria WHERE" and Estado run SELECT MAX(Estado) FROM Categoria.
    QString from = LsTabla;
    if (from.endsWith(QLatin1String(" WHERE"))) from.chop(6);
    centraldb::RecordsetPtr probe;
    if (!data::Acceso_Datos().Establece_consulta(probe, QStringLiteral("SELECT MAX(") + column +
                                                               QStringLiteral(") FROM ") + from) ||
        !probe || probe->fieldCount() < 1)
        return ColumnKind::Unknown;
    // Every integer type gives Integer and a string gives Text; any other type, such as a date or
    // a double, gives Other.
    switch (probe->fieldType(0).id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return ColumnKind::Integer;
    case QMetaType::QString:
        return ColumnKind::Text;
    default:
        return ColumnKind::Other;
    }
}

bool FrmCatFiltro::condicion(QString& condition) {
    condition.clear();
    const int field = CmbCampos->currentIndex();
    if (field < 0) {
        platform::MsgBox(QStringLiteral("Seleccione el campo donde se aplicará el filtro"), platform::MsgButtons::Ok,
                         platform::MsgIcon::Information);
        return false;
    }
    QString k = filterColumns_.value(field);
    if (k.contains(QLatin1String("CASE"))) {
        // "CASE Estado WHEN ..." filters on the column the expression reads.
        const int first = k.indexOf(QLatin1Char(' '));
        const int second = k.indexOf(QLatin1Char(' '), first + 1);
        k = k.mid(first + 1, second < 0 ? -1 : second - first);
    }
    // A blank column succeeds with an empty condition, which ejecutar leaves out of the query.
    if (k.trimmed().isEmpty()) return true;
    const ColumnKind kind = tipoColumna(k);
    if (CmbCondicion->currentIndex() < 0) CmbCondicion->setCurrentIndex(0);
    const QString op = CmbCondicion->currentText();
    const QString v = TxtCondicion->text();
    const QString v2 = TxtCondicion2->text();

    // An integer column compared by operator takes the parsed numbers unquoted, so " 12 " with =
    // gives Id=12; Entre needs both boxes to be numeric.
    if (kind == ColumnKind::Integer && op != QLatin1String("Parecido")) {
        qint64 n1 = 0;
        qint64 n2 = 0;
        const bool entre = op == QLatin1String("Entre");
        if (!parseInteger(v, n1) || (entre && !parseInteger(v2, n2))) {
            platform::MsgBox(QStringLiteral("El valor de la condición debe ser un número entero"),
                             platform::MsgButtons::Ok, platform::MsgIcon::Exclamation);
            return false;
        }
        condition = entre ? k + QStringLiteral(" BETWEEN ") + QString::number(n1) + QStringLiteral(" AND ") +
                                QString::number(n2)
                          : k + op + QString::number(n1);
        return true;
    }
    if (op == QLatin1String("Parecido")) {
        // Text columns compare as they are (without regard to case); others by their text form.
        const QString column = (kind == ColumnKind::Integer || kind == ColumnKind::Other)
                                   ? QStringLiteral("CAST(") + k.trimmed() + QStringLiteral(" AS TEXT)")
                                   : k;
        condition = column + QStringLiteral(" LIKE ") + likePattern(v);
    } else if (op == QLatin1String("Entre")) {
        // Other kinds quote both values through sqlText, even an empty second value.
        condition = k + QStringLiteral(" BETWEEN ") + data::sqlText(v) + QStringLiteral(" AND ") + data::sqlText(v2);
    } else {
        condition = k + op + data::sqlText(v);
    }
    return true;
}

void FrmCatFiltro::ejecutar() {
    // Each run hides the preview so it never shows an earlier result.
    Preview->hide();
    if (LstCampos_sel->count() == 0) {
        platform::MsgBox(QStringLiteral("No se seleccionaron campos"), platform::MsgButtons::Ok,
                         platform::MsgIcon::Exclamation);
        return;
    }
    QStringList expressions;
    QStringList captions;
    // Captions come from the visible list and expressions from the hidden one at the same row; a
    // row without an expression adds no column.
    for (int i = 0; i < LstCampos_sel->count(); ++i) {
        captions << LstCampos_sel->item(i)->text();
        if (i < LstCampos_selBD->count()) expressions << LstCampos_selBD->item(i)->text();
    }
    QString s = QStringLiteral("SELECT ") + expressions.join(QLatin1Char(',')) + QStringLiteral(" FROM ") + LsTabla +
                QLatin1Char(' ');
    // A condition is built only when the first value box has text; if condicion refuses, the run
    // stops before any query.
    if (!TxtCondicion->text().isEmpty()) {
        QString cond;
        if (!condicion(cond)) return;
        if (!cond.isEmpty()) {
            // A text without WHERE gets one; a text ending in WHERE takes the condition directly;
            // one already holding conditions after WHERE gets AND.
            if (!s.contains(QLatin1String("WHERE")))
                s += QStringLiteral(" WHERE ");
            else if (!s.trimmed().toUpper().endsWith(QLatin1String("WHERE")))
                s += QStringLiteral(" AND ");
            s += cond;
        }
    }
    // A WHERE left without a condition is cut: chop(6) removes "WHERE" and the blank appended
    // after LsTabla.
    if (s.trimmed().endsWith(QLatin1String("WHERE"))) s.chop(6);
    consulta_ = s;

    platform::BusyCursor busy;
    centraldb::RecordsetPtr rs;
    // A failed query leaves the previous result in the grid and in result_.
    if (!data::Acceso_Datos().Establece_consulta(rs, s) || !rs) return;
    result_ = rs;
    fillGrid(sprResultados, rs.get());
    sprResultados->setColHeadersVisible(true);
    for (int c = 0; c < captions.size(); ++c) sprResultados->setColHeaderText(c + 1, captions[c]);
    // A negative recordCount gives zero rows; captions fill the grid from column 1 on.
    sprResultados->setMaxRows(qMax(0, rs->recordCount()));
    // Whole headings and names, on screen, in the preview and on paper.
    sprResultados->fitColWidthsToText();
}

void FrmCatFiltro::prepararImpresion() {
    grid::Grid* g = sprResultados;
    g->setPrintAbortMessage(QStringLiteral("Imprimiendo - Presionar Cancel para salir"));
    // The title goes into the header once, whatever the number of prints and previews.
    if (!headerBase_) headerBase_ = g->printHeader();
    g->setPrintHeader(*headerBase_ + QStringLiteral("/c/fb1") + tituloImpresion() + QStringLiteral("/fb0"));
    // The date is formatted with the Spanish (Mexico) locale, so month names come out in Spanish.
    const QString when = QLocale(QLocale::Spanish, QLocale::Mexico)
                             .toString(QDateTime::currentDateTime(), QStringLiteral("dd//MMMM//yyyy hh:mm:ss"));
    g->setPrintFooter(QStringLiteral("/r") + when + QStringLiteral(" página /p de /pc"));
    g->setPrintMarginTop(100);
    g->setPrintMarginBottom(100);
    g->setPrintMarginLeft(100);
    g->setPrintMarginRight(100);
    // Horizontal prints landscape; anything else prints portrait.
    g->setPrintOrientation(cmbOrientacion->currentText() == QLatin1String("Horizontal")
                               ? grid::GridOrientation::Landscape
                               : grid::GridOrientation::Portrait);
}

void FrmCatFiltro::imprimir() {
    prepararImpresion();
    sprResultados->print();
}

void FrmCatFiltro::vistaPrevia() {
    // The button toggles: a shown preview is hidden, and nothing is prepared.
    if (!Preview->isHidden()) {
        Preview->hide();
        return;
    }
    prepararImpresion();
    // Print settings are prepared before binding, so the preview matches the printout's header,
    // footer, margins and orientation.
    Preview->bind(sprResultados);
    Preview->refresh();
    Preview->show();
    Preview->raise();
}

}  // namespace forms

#include "forms/framework/ReportWindow.h"

#include "data/ClsAdo.h"
#include "forms/framework/Controls.h"
#include "forms/framework/DateBox.h"
#include "forms/framework/MainWindowPort.h"
#include "forms/framework/RecordWindow.h"
#include "centraldb/DbError.h"
#include "grid/Grid.h"
#include "grid/GridPreview.h"
#include "grid/GridTypes.h"
#include "platform/MessageBox.h"
#include "platform/System.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <vector>

namespace forms {

namespace {

const QString kAbortMessage = QStringLiteral("Imprimiendo - Presionar Cancel para salir");

// The picture of the search buttons: a magnifying glass.
QIcon searchPicture() {
    QPixmap pm(22, 22);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 2.2));
    p.setBrush(QColor(200, 225, 250));
    p.drawEllipse(QRectF(3, 3, 11, 11));
    p.setPen(QPen(QColor(90, 60, 30), 3.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(13.5, 13.5), QPointF(19, 19));
    return QIcon(pm);
}

// The defaults with a window's object name and caption.
ReportSettings named(const QString& name, const QString& caption) {
    ReportSettings s;
    s.name = name;
    s.caption = caption;
    return s;
}

// What the sheets and listings share: maximised, no printed border, the grid shown on activation,
// Esc closes.
ReportSettings maximised(const QString& name, const QString& caption) {
    ReportSettings s = named(name, caption);
    s.printBorder = false;
    s.gridViewOnActivation = true;
    s.escCloses = true;
    s.size = ReportSettings::Size::Maximised;
    return s;
}

}  // namespace

// ------------------------------------------------------------------------- presets

ReportSettings ReportSettings::sheet(const QString& name, const QString& caption) {
    ReportSettings s = maximised(name, caption);
    s.marginTop = s.marginBottom = 100;
    s.marginLeft = 350;
    s.orientation = grid::GridOrientation::Portrait;
    s.gridBorderNone = true;
    s.previewMarginRight = 0;
    s.previewMarginLeft = 350;
    s.previewBorder = false;
    s.deactivationHides = {10, 21};
    return s;
}

ReportSettings ReportSettings::comparison(const QString& name, const QString& caption) {
    ReportSettings s = sheet(name, caption);
    s.marginLeft = s.marginRight = 100;
    s.previewKind = PreviewKind::Swap;
    s.previewMarginLeft = 0;
    return s;
}

ReportSettings ReportSettings::listing(const QString& name, const QString& caption) {
    ReportSettings s = maximised(name, caption);
    s.gridName = QStringLiteral("fpsDatos");
    s.previewName = QStringLiteral("fpsVista");
    s.marginTop = s.marginBottom = s.marginLeft = s.marginRight = 100;
    s.previewKind = PreviewKind::Swap;
    s.previewAsPrint = true;
    return s;
}

ReportSettings ReportSettings::tally(const QString& name, const QString& caption) {
    ReportSettings s = listing(name, caption);
    s.previewName = QStringLiteral("fpsvista");
    s.hasDeactivation = false;
    s.gridViewOnActivation = false;
    return s;
}

ReportSettings ReportSettings::list(const QString& name, const QString& caption, const QString& title) {
    ReportSettings s = named(name, caption);
    s.title = title;
    s.marginTop = s.marginBottom = 100;
    s.marginLeft = 350;
    s.orientation = grid::GridOrientation::Landscape;
    s.previewAsPrint = true;
    return s;
}

ReportSettings ReportSettings::detail(const QString& name, const QString& caption) {
    ReportSettings s = named(name, caption);
    s.gridName = QStringLiteral("fpsDetalle");
    s.frameName.clear();
    s.marginTop = 300;
    s.marginBottom = s.marginRight = 100;
    s.marginLeft = 150;
    s.orientation = grid::GridOrientation::Portrait;
    s.printBorder = true;
    s.gridBorderNone = true;
    s.previewKind = PreviewKind::Swap;
    s.previewMarginRight = s.previewMarginLeft = 0;
    s.previewBorder = true;
    s.size = Size::Fixed;
    return s;
}

// ------------------------------------------------------------------------- window

ReportWindow::ReportWindow(const ReportSettings& settings, QWidget* parent)
    : QWidget(parent), settings_(settings) {
    if (!settings_.name.isEmpty()) setObjectName(settings_.name);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(settings_.caption);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    if (!settings_.frameName.isEmpty()) {
        frame_ = new QFrame(this);
        frame_->setObjectName(settings_.frameName);
        frame_->setFrameShape(QFrame::StyledPanel);
        frameLayout_ = new QHBoxLayout(frame_);
        frameLayout_->setContentsMargins(8, 4, 8, 4);
        layout->addWidget(frame_);
    }
    // The grid and the preview share one place; the preview, when shown, lies in front.
    auto* sheet = new QWidget(this);
    auto* sheetLayout = new QGridLayout(sheet);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    grid_ = new grid::Grid(sheet);
    grid_->setObjectName(settings_.gridName);
    preview_ = new grid::GridPreview(sheet);
    preview_->setObjectName(settings_.previewName);
    preview_->hide();
    // Tab goes on from the sheet to the next control (the filters), as everywhere in the window;
    // the arrow keys walk the cells.
    if (auto* view = qobject_cast<QAbstractItemView*>(grid_->focusProxy())) view->setTabKeyNavigation(false);
    sheetLayout->addWidget(grid_, 0, 0);
    sheetLayout->addWidget(preview_, 0, 0);
    layout->addWidget(sheet, 1);
    // What the sheet says while the last search could not read its figures: on the sheet, in the
    // middle of what shows of it.
    figuresMissing_ = new QLabel(QStringLiteral("No se pudieron leer las cifras de este informe: la búsqueda no "
                                                "terminó. Busque de nuevo para verlas."),
                                 sheet);
    figuresMissing_->setObjectName(QStringLiteral("lblSinCifras"));
    figuresMissing_->setWordWrap(true);
    figuresMissing_->setAlignment(Qt::AlignCenter);
    figuresMissing_->setFrameShape(QFrame::Box);
    figuresMissing_->setMargin(12);
    figuresMissing_->setAutoFillBackground(true);
    QPalette notice = figuresMissing_->palette();
    notice.setColor(QPalette::Window, QColor(255, 244, 200));
    notice.setColor(QPalette::WindowText, QColor(120, 0, 0));
    figuresMissing_->setPalette(notice);
    QFont bold = figuresMissing_->font();
    bold.setBold(true);
    figuresMissing_->setFont(bold);
    figuresMissing_->setMaximumWidth(460);
    figuresMissing_->hide();
    sheetLayout->addWidget(figuresMissing_, 0, 0, Qt::AlignCenter);

    if (settings_.size == ReportSettings::Size::Fixed) {
        setFixedSize(760, 520);
        setFixedBorder(this);   // no maximise and minimise buttons
    }

    // A report's print job and PDF file are named after the report window, not after its grid
    // (the payment list's grid carries the courtesies report's name).
    grid_->setPrintName(objectName());
    connect(this, &QObject::objectNameChanged, grid_, [this](const QString& name) { grid_->setPrintName(name); });

    connect(&events_, &WindowEvents::activated, this, [this] { onActivated(); });
    connect(&events_, &WindowEvents::deactivated, this, [this] { onDeactivated(); });
    connect(&events_, &WindowEvents::unloading, this, [this] { onUnloading(); });
    connect(&events_, &WindowEvents::keyPressed, this, [this](QKeyEvent* event) {
        if (settings_.escCloses && event->key() == Qt::Key_Escape) {
            // Esc cancels the innermost thing: a date being typed (the box shows its date again)
            // or a cell editor's typing (dropped, not written), and the window stays; else it
            // closes the window.
            if (!cancelTyping() && !grid::Grid::cancelEdits(this)) unloadWindow(this);
        }
    });
    events_.attach(this);
}

ReportWindow::~ReportWindow() = default;

bool ReportWindow::previewShown() const { return !preview_->isHidden(); }

QString ReportWindow::productLine() { return QStringLiteral("/c/fb1KAVRO VARAZOVA/fb0"); }

QString ReportWindow::footerFor(const QDateTime& when) {
    // "dd//mmmm//yyyy hh:mm:ss": each doubled slash prints as one.
    const QDate d = when.date();
    return QStringLiteral("/r%1//%2//%3 %4 página /p de /pc")
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(QLocale().monthName(d.month(), QLocale::LongFormat))
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(when.time().toString(QStringLiteral("HH:mm:ss")));
}

// ------------------------------------------------------------------------- print and preview

grid::GridPageSetup ReportWindow::printedPages(const QDateTime& when) const {
    const ReportSettings& s = settings_;
    grid::GridPageSetup page = grid_->pageSetup();
    if (s.printBorder) page.border = *s.printBorder;
    if (s.title.isEmpty())
        page.header = baseHeader_ + productLine();
    else
        page.header = productLine() + QStringLiteral("/n/n/c/fz\"18\"/fb1") + s.title + QStringLiteral("/fb0/n") +
                      (titlePeriod_.isEmpty() ? QString() : QStringLiteral("/c/fz\"10\"") + titlePeriod_ + QStringLiteral("/n"));
    if (s.footer) page.footer = footerFor(when);
    if (s.marginTop) page.marginTop = *s.marginTop;
    if (s.marginBottom) page.marginBottom = *s.marginBottom;
    if (s.marginLeft) page.marginLeft = *s.marginLeft;
    if (s.marginRight) page.marginRight = *s.marginRight;
    if (s.orientation) page.orientation = *s.orientation;
    return page;
}

void ReportWindow::applyPrintSettings() {
    grid_->setPageSetup(printedPages());
    grid_->setPrintAbortMessage(kAbortMessage);
    if (settings_.gridBorderNone) grid_->setShowBorder(false);
}

QStringList ReportWindow::filterState() const {
    // Every value a person sets in the filters: the dates, the combos' choices, the ticks and the
    // texts of the text boxes (the text boxes inside date boxes and combos aside).
    QStringList state;
    if (!frame_) return state;
    for (const QWidget* w : frame_->findChildren<QWidget*>()) {
        if (const auto* box = qobject_cast<const DateBox*>(w))
            state << box->date().toString(Qt::ISODate);
        else if (const auto* combo = qobject_cast<const QComboBox*>(w))
            state << QString::number(combo->currentIndex()) + QLatin1Char(':') + combo->currentText();
        else if (const auto* check = qobject_cast<const QCheckBox*>(w))
            state << QString::number(check->isChecked());
        else if (const auto* text = qobject_cast<const QLineEdit*>(w);
                 text && !qobject_cast<const QAbstractSpinBox*>(text->parentWidget()) &&
                 !qobject_cast<const QComboBox*>(text->parentWidget()))
            state << text->text();
    }
    return state;
}

bool ReportWindow::cancelTyping() {
    bool cancelled = false;
    for (DateBox* box : findChildren<DateBox*>())
        if (box->typing()) {
            box->cancelTyping();
            cancelled = true;
        }
    return cancelled;
}

bool ReportWindow::sheetFollowsBoxes() {
    // A date still being typed is the one meant (a date refused stops here: its message said why).
    for (DateBox* box : findChildren<DateBox*>())
        if (box->typing() && !box->finishTyping()) return false;
    // A window without a search prints what its opener filled in.
    if (!searchButton_) return true;
    if (searched_ && !searchFailed_ && filterState() == searchedState_) return true;
    // Not searched yet, the filters changed since, or the last search failed: the search runs
    // first. A search that fails, or that the window refuses (its message says why), prints nothing.
    const int before = searches_;
    searchButton_->click();
    return searches_ != before && !searchFailed_;
}

void ReportWindow::BotonImprimir() {
    if (!sheetFollowsBoxes()) return;
    applyPrintSettings();
    grid_->fitColWidthsToText();
    // The grid's printing dialog, and its message when the job cannot be done; no message of
    // the window's own.
    grid_->print();
}

void ReportWindow::bindPreview() { preview_->bind(grid_, printedPages()); }

void ReportWindow::BotonPreview() {
    const ReportSettings& s = settings_;
    if (preview_->isHidden() && !sheetFollowsBoxes()) return;
    if (s.previewAsPrint) {
        applyPrintSettings();
    } else {
        if (s.previewMarginRight) grid_->setPrintMarginRight(*s.previewMarginRight);
        if (s.previewMarginLeft) grid_->setPrintMarginLeft(*s.previewMarginLeft);
        if (s.previewBorder) grid_->setPrintBorder(*s.previewBorder);
        if (s.previewOrientation) grid_->setPrintOrientation(*s.previewOrientation);
    }
    if (preview_->isHidden()) grid_->fitColWidthsToText();
    if (s.bindEveryTime) bindPreview();
    if (preview_->isHidden()) {
        if (!s.bindEveryTime) bindPreview();
        if (s.previewKind == PreviewKind::Swap) grid_->hide();
        preview_->show();
        preview_->raise();
    } else {
        preview_->hide();
        grid_->show();
    }
}

void ReportWindow::showGridView() {
    preview_->hide();
    grid_->show();
}

// ------------------------------------------------------------------------- window events

void ReportWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shown_) return;
    shown_ = true;
    grid_->fitColWidthsToText();   // a window its opener filled before showing it
    // The keyboard starts in the filters: the first date box (or filter) has the focus.
    if (frame_)
        for (QWidget* w : frame_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->focusPolicy() & Qt::TabFocus && !qobject_cast<QLabel*>(w)) {
                w->setFocus(Qt::OtherFocusReason);
                break;
            }
    // The first showing: a window that opens maximised, or at its own size. One that the MDI
    // area already maximised (its neighbours are) stays so, filling the area.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        if (settings_.size == ReportSettings::Size::Maximised) sub->showMaximized();
        else if (settings_.size == ReportSettings::Size::Free && !sub->isMaximized()) {
            // Its own size shows every column of its grid whole; where the area has no room
            // for that, it opens maximised.
            const QMargins m = layout()->contentsMargins();
            const int frame = sub->sizeHint().width() - sizeHint().width();
            QSize own = sub->sizeHint().expandedTo(QSize(900, 600));
            own.setWidth(std::max(own.width(), grid_->wholeWidth() + m.left() + m.right() + frame));
            const QWidget* area = sub->mdiArea() ? sub->mdiArea()->viewport() : nullptr;
            if (area && area->isVisible() && (own.width() > area->width() || own.height() > area->height()))
                sub->showMaximized();
            else
                sub->resize(own);
        }
    }
}

void ReportWindow::setItemsVisible(bool visible, bool deactivation) {
    MainWindowPort* mw = mainWindow();
    if (!mw) return;
    for (int index : {10, 21, 20}) {
        if (deactivation && !settings_.deactivationHides.contains(index)) continue;
        mw->setToolButtonVisible(index, visible);
        if (index == 10 && settings_.showsCloseItem) mw->setCloseItemVisible(visible);
        if (index == 20 && settings_.showsPrintItems) mw->setPrintItemsVisible(visible);
    }
}

void ReportWindow::onActivated() {
    // The window that becomes active has the previous one hide what it showed first.
    takeCommands(this, [self = QPointer<ReportWindow>(this)] {
        if (self && self->settings_.hasDeactivation) self->setItemsVisible(false, true);
    });
    setItemsVisible(true, false);
    // A report has no record count nor record keys: the panels of the record window active before
    // it are emptied.
    if (MainWindowPort* mw = mainWindow()) {
        mw->setStatusPanel(1, QString());
        mw->setStatusPanel(2, QString());
    }
    if (settings_.gridViewOnActivation) showGridView();
    Form_Activate();
}

void ReportWindow::onDeactivated() {
    // Without a deactivation step the items stay, and the window keeps them until another window
    // takes them or it closes.
    if (settings_.hasDeactivation && releaseCommands(this)) setItemsVisible(false, true);
}

void ReportWindow::onUnloading() {
    // Closing a window in the background leaves the active window's items alone.
    if (releaseCommands(this)) setItemsVisible(false, false);
    Form_Unload();
}

// ------------------------------------------------------------------------- filters

void ReportWindow::addFilter(const QString& caption, QWidget* control) {
    if (!frameLayout_) return;
    if (!caption.isEmpty()) {
        auto* label = new QLabel(caption, frame_);
        label->setBuddy(control);
        frameLayout_->addWidget(label);
    }
    frameLayout_->addWidget(control);
    frameLayout_->addSpacing(12);
}

QDateEdit* ReportWindow::addDatePicker(const QString& name, const QString& caption, DateDisplay display,
                                       const QDate& date) {
    auto* picker = new DateBox(display == DateDisplay::DayMonthYear ? QStringLiteral("dd/MM/yyyy")
                                                                    : QLocale().dateFormat(QLocale::ShortFormat),
                               frame_);
    picker->setObjectName(name);
    picker->setDate(date);
    addFilter(caption, picker);
    return picker;
}

QComboBox* ReportWindow::addCombo(const QString& name, const QString& caption) {
    auto* combo = new QComboBox(frame_);
    combo->setObjectName(name);
    combo->setMinimumContentsLength(18);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    addFilter(caption, combo);
    return combo;
}

QToolButton* ReportWindow::addSearchButton(const QString& name) {
    auto* button = new QToolButton(frame_);
    button->setObjectName(name);
    button->setIcon(searchPicture());
    button->setIconSize(QSize(22, 22));
    button->setToolTip(QStringLiteral("Buscar registros"));
    button->setAutoRaise(false);
    button->setFocusPolicy(Qt::StrongFocus);
    addFilter(QString(), button);
    searchButton_ = button;
    return button;
}

void ReportWindow::endFilters() {
    if (frameLayout_) frameLayout_->addStretch(1);
}

std::pair<QDateEdit*, QDateEdit*> ReportWindow::addPeriod(const QString& fromName, DateDisplay display,
                                                          const QString& toCaption) {
    QDateEdit* from = addDatePicker(fromName, QStringLiteral("Fecha Inicio:"), display);
    return {from, addDatePicker(QStringLiteral("dtpFechaFin"), toCaption, display)};
}

QToolButton* ReportWindow::endFiltersWithSearch(const QString& name, const std::function<void()>& search) {
    QToolButton* button = addSearchButton(name);
    endFilters();
    connect(button, &QToolButton::clicked, this, [this, search] {
        // A search whose connection was lost, and made again when the person answered
        // Reintentar, is searched again: the sheet gets the figures the failure kept from it.
        do {
            retrySearch_ = false;
            search();
        } while (retrySearch_);
    });
    return button;
}

// ------------------------------------------------------------------------- search

bool ReportWindow::runSearch(const std::function<void()>& search) {
    searched_ = true;
    ++searches_;
    bool reconnected = false;
    const bool ok = runQuery(search, &reconnected);
    // The filters as the search left them (what the paper is compared with).
    searchedState_ = filterState();
    searchFailed_ = !ok;
    showFiguresMissing(!ok);
    retrySearch_ = reconnected;
    return ok;
}

void ReportWindow::showFiguresMissing(bool missing) {
    figuresMissing_->setVisible(missing);
    if (missing) figuresMissing_->raise();
}

bool ReportWindow::runQuery(const std::function<void()>& search) { return runQuery(search, nullptr); }

void ReportWindow::leerAlAbrir(std::function<void()> leer) { lecturas_.append(std::move(leer)); }

bool ReportWindow::leer() {
    for (const auto& lectura : lecturas_)
        if (!leerConReintento(lectura, windowTitle())) return false;
    return true;
}

bool ReportWindow::runQuery(const std::function<void()>& search, bool* reconnected) {
    platform::BusyCursor busy;
    try {
        // The window's grids are filled in one go: the screen is told once, when the search ends
        // (also when it fails, before the failure is shown).
        std::vector<std::unique_ptr<grid::GridFill>> fills;
        for (grid::Grid* g : findChildren<grid::Grid*>()) fills.push_back(std::make_unique<grid::GridFill>(g));
        search();
        grid_->fitColWidthsToText();
        return true;
    } catch (const centraldb::DbException& e) {
        data::ClsAdo& ado = data::Acceso_Datos();
        // A lost connection: the translator asks the person, who connects again (Reintentar) or
        // ends the program.
        const int openings = ado.Conexion().openings();
        ado.Maneja_Error(e.error());
        ado.Conexion().clearErrors();
        if (reconnected) *reconnected = ado.Conexion().openings() > openings;
    } catch (const std::exception& e) {
        platform::MsgBox(QString::fromUtf8(e.what()), platform::MsgButtons::Ok, platform::MsgIcon::Critical,
                         windowTitle());
    }
    return false;
}

}  // namespace forms

/*
 * Shows a grid's printed pages in a QPrintPreviewWidget that draws on a high-resolution printer
 * the preview owns, under a bar of page and zoom buttons. bind records the grid and an optional
 * page setup. refresh has the grid set the printer up and then asks the widget to repaint. Each
 * repaint emits paintRequested, and paint has the grid render its pages with that same setup.
 * updateBar keeps the page label and button states in step with the widget. While the preview is
 * hidden the layout is put off, and showEvent does it.
 */
#include "grid/GridPreview.h"

#include "grid/Grid.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace grid {

namespace {

// The default SP_CustomBase means no icon, so such a button shows its text instead.
QToolButton* barButton(QWidget* parent, const char* name, const QString& text, const QString& tip,
                       QStyle::StandardPixmap icon = QStyle::SP_CustomBase) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    if (icon != QStyle::SP_CustomBase) {
        b->setIcon(parent->style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    } else {
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    return b;
}

}  // namespace

GridPreview::GridPreview(QWidget* parent)
    : QWidget(parent), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("barVista"));
    // A background of its own, the bar's too: a grid left visible behind the preview does not
    // show through.
    setAutoFillBackground(true);
    bar->setAutoFillBackground(true);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(4, 2, 4, 2);
    first_ = barButton(bar, "cmdPrimera", QStringLiteral("|<"), QStringLiteral("Primera página"), QStyle::SP_MediaSkipBackward);
    previous_ = barButton(bar, "cmdAnterior", QStringLiteral("<"), QStringLiteral("Página anterior"), QStyle::SP_MediaSeekBackward);
    page_ = new QLabel(bar);
    page_->setObjectName(QStringLiteral("lblPagina"));
    next_ = barButton(bar, "cmdSiguiente", QStringLiteral(">"), QStringLiteral("Página siguiente"), QStyle::SP_MediaSeekForward);
    last_ = barButton(bar, "cmdUltima", QStringLiteral(">|"), QStringLiteral("Última página"), QStyle::SP_MediaSkipForward);
    fitWidth_ = barButton(bar, "cmdAjustarAncho", QStringLiteral("Ajustar al ancho"), QStringLiteral("Ajustar al ancho"));
    fitPage_ = barButton(bar, "cmdPaginaCompleta", QStringLiteral("Página completa"), QStringLiteral("Página completa"));
    actualSize_ = barButton(bar, "cmdTamanoReal", QStringLiteral("100 %"), QStringLiteral("Tamaño real (100 %)"));
    // The group makes the three zoom buttons exclusive; fit-to-width starts checked to match the
    // widget's starting zoom mode.
    auto* zoom = new QButtonGroup(bar);
    for (QToolButton* b : {fitWidth_, fitPage_, actualSize_}) {
        b->setCheckable(true);
        zoom->addButton(b);
    }
    fitWidth_->setChecked(true);
    for (QWidget* w : {static_cast<QWidget*>(first_), static_cast<QWidget*>(previous_), static_cast<QWidget*>(page_),
                       static_cast<QWidget*>(next_), static_cast<QWidget*>(last_)})
        barLayout->addWidget(w);
    barLayout->addSpacing(16);
    for (QToolButton* b : {fitWidth_, fitPage_, actualSize_}) barLayout->addWidget(b);
    barLayout->addStretch(1);
    layout->addWidget(bar);

    preview_ = new QPrintPreviewWidget(printer_.get(), this);
    preview_->setZoomMode(QPrintPreviewWidget::FitToWidth);
    layout->addWidget(preview_, 1);
    connect(preview_, &QPrintPreviewWidget::paintRequested, this, &GridPreview::paint);
    connect(preview_, &QPrintPreviewWidget::previewChanged, this, &GridPreview::updateBar);

    connect(first_, &QToolButton::clicked, this, [this] { showPage(1); });
    connect(previous_, &QToolButton::clicked, this, [this] { showPage(currentPage() - 1); });
    connect(next_, &QToolButton::clicked, this, [this] { showPage(currentPage() + 1); });
    connect(last_, &QToolButton::clicked, this, [this] { showPage(pageCount()); });
    connect(fitWidth_, &QToolButton::clicked, this, [this] { preview_->setZoomMode(QPrintPreviewWidget::FitToWidth); });
    connect(fitPage_, &QToolButton::clicked, this, [this] { preview_->setZoomMode(QPrintPreviewWidget::FitInView); });
    connect(actualSize_, &QToolButton::clicked, this, [this] {
        preview_->setZoomMode(QPrintPreviewWidget::CustomZoom);
        preview_->setZoomFactor(1.0);
    });
    updateBar();
}

// The QWidget base deletes child widgets only after the members are destroyed, printer_ included,
// so the preview would otherwise outlive its printer.
GridPreview::~GridPreview() {
    delete preview_;   // before the printer it draws on
    preview_ = nullptr;
}

// An empty setup makes pageSetup fall back to the grid's own print settings.
void GridPreview::bind(Grid* grid, std::optional<GridPageSetup> setup) {
    grid_ = grid;
    setup_ = std::move(setup);
    // A hidden preview lays the pages out when it is shown (showEvent), not for every search
    // that binds it while it is out of sight.
    if (isVisible()) refresh();
}

// With no grid the printer is left as it was, and paint renders nothing.
void GridPreview::refresh() {
    if (grid_) grid_->preparePrinter(printer_.get(), pageSetup());
    preview_->updatePreview();
    updateBar();
}

int GridPreview::pageCount() const { return grid_ ? preview_->pageCount() : 0; }

// Gives 0 whenever pageCount is 0, so updateBar disables all four navigation buttons.
int GridPreview::currentPage() const { return grid_ && preview_->pageCount() > 0 ? preview_->currentPage() : 0; }

// Out-of-range pages are clamped: "previous" on page 1 asks for 0 and shows 1, and "next" on page
// 5 of 5 asks for 6 and shows 5.
void GridPreview::showPage(int page) {
    if (pageCount() == 0) return;
    preview_->setCurrentPage(std::clamp(page, 1, pageCount()));
    updateBar();
}

// On page 1 of 3, for example, first and previous are disabled while next and last stay enabled.
void GridPreview::updateBar() {
    if (!page_) return;
    const int count = pageCount(), current = currentPage();
    page_->setText(count > 0 ? QStringLiteral("Página %1 de %2").arg(current).arg(count) : QString());
    first_->setEnabled(current > 1);
    previous_->setEnabled(current > 1);
    next_->setEnabled(current < count);
    last_->setEnabled(current < count);
}

// raise puts the preview above siblings such as the grid behind it, and refresh lays out the pages
// that bind skipped while hidden.
void GridPreview::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    raise();
    refresh();
}

// The printer passed in is the one the preview widget draws on.
void GridPreview::paint(QPrinter* printer) {
    if (grid_) grid_->renderPages(printer, pageSetup());
}

// Uses the setup given to bind if there is one, else the grid's current settings, else the
// defaults when no grid is bound.
GridPageSetup GridPreview::pageSetup() const { return setup_ ? *setup_ : grid_ ? grid_->pageSetup() : GridPageSetup(); }

}  // namespace grid

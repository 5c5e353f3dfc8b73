#include "platform/GridPreview.h"

#include "platform/Grid.h"

#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QVBoxLayout>

namespace platform {

GridPreview::GridPreview(QWidget* parent)
    : QWidget(parent), printer_(std::make_unique<QPrinter>(QPrinter::ScreenResolution)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    preview_ = new QPrintPreviewWidget(printer_.get(), this);
    preview_->setZoomMode(QPrintPreviewWidget::FitToWidth);
    layout->addWidget(preview_);
    connect(preview_, &QPrintPreviewWidget::paintRequested, this, &GridPreview::paint);
}

GridPreview::~GridPreview() {
    delete preview_;   // before the printer it draws on
    preview_ = nullptr;
}

void GridPreview::bind(Grid* grid) {
    grid_ = grid;
    // A hidden preview lays the pages out when it is shown (showEvent), not for every search
    // that binds it while it is out of sight.
    if (isVisible()) refresh();
}

void GridPreview::refresh() {
    if (grid_) grid_->applyPageSetup(printer_.get());
    preview_->updatePreview();
}

int GridPreview::pageCount() const { return grid_ ? preview_->pageCount() : 0; }

void GridPreview::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    raise();
    refresh();
}

void GridPreview::paint(QPrinter* printer) {
    if (grid_) grid_->renderPages(printer);
}

}  // namespace platform

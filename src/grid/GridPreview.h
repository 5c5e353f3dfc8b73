#pragma once
// The print preview of a grid: shows nothing until it is bound to a grid, then the grid's pages
// as they would print with the grid's current print settings (header, footer, margins,
// orientation, border), or with the page setup it was bound with. The pages are those of
// Grid::print: the same page painter on a printer set up the same way. Each time it is shown, and
// on refresh(), it lays the pages out again.
//
// A bar along its top pages and zooms it: first, previous, next and last page, "Página N de M",
// and the zoom: fit to the width (the first view), the whole page, or 100 %.
//
// The report windows place it over their grid: "swap" windows hide the grid while it shows,
// "over" windows leave the grid visible behind it (showing the preview raises it in front).
#include "grid/GridTypes.h"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

class QLabel;
class QPrinter;
class QPrintPreviewWidget;
class QToolButton;

namespace grid {

class Grid;

class GridPreview : public QWidget {
    Q_OBJECT
public:
    explicit GridPreview(QWidget* parent = nullptr);
    ~GridPreview() override;

    // nullptr unbinds; a hidden preview lays out when shown. With a setup, the pages show that
    // setup's header, footer, margins and orientation instead of the grid's own settings.
    void bind(Grid* grid, std::optional<GridPageSetup> setup = std::nullopt);
    Grid* grid() const { return grid_; }
    bool isBound() const { return grid_ != nullptr; }
    void refresh();               // lays the pages out again
    int pageCount() const;        // pages shown (0 unbound)
    int currentPage() const;      // the page in view (0 unbound)
    QPrintPreviewWidget* previewWidget() const { return preview_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void paint(QPrinter* printer);
    GridPageSetup pageSetup() const;
    void showPage(int page);
    void updateBar();

    std::unique_ptr<QPrinter> printer_;
    QPrintPreviewWidget* preview_ = nullptr;
    QPointer<Grid> grid_;
    std::optional<GridPageSetup> setup_;
    QToolButton *first_ = nullptr, *previous_ = nullptr, *next_ = nullptr, *last_ = nullptr;
    QToolButton *fitWidth_ = nullptr, *fitPage_ = nullptr, *actualSize_ = nullptr;
    QLabel* page_ = nullptr;
};

}  // namespace grid

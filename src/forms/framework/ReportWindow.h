#pragma once
// The common base of report windows: a child window with a filter frame along its top, the grid
// that holds the report and its print preview over the grid's area, and the report-window
// protocol the main window calls by name on its active child:
//   BotonImprimir   print the grid with the window's print settings;
//   BotonPreview    show the print preview when it is hidden, hide it when it is shown.
// While the window is the active child it shows toolbar buttons 10 "Cerrar", 21 "Vista previa"
// and 20 "Imprimir" (and the File menu items it uses); its deactivation and unload hide them
// again. Each window describes its print, preview and window behaviour once, in ReportSettings.
//
// A window builds its filters with the add* helpers, fills its grid in a search run through
// runSearch (busy pointer; a database failure is shown through the error translator, never as an
// empty report: the sheet then says that its figures could not be read) and adds its own
// activation and unload steps by overriding Form_Activate and Form_Unload. What it reads at its
// load (the lists of its combos) it names with leerAlAbrir; its opener reads them (leer, through
// abrirVentana): a reading stopped by another session's lock or a lost connection is said under
// the window's caption, and the window is deleted instead of shown with an empty list.
//
// The paper is the report the boxes ask for: printing or previewing first takes a date still being
// typed, then, when the window has not searched yet, its filters (dates, combos, ticks, texts)
// differ from those of the last search or that search failed, searches (a search that fails or is
// refused prints nothing; its message says why). A window without a search button (a drill-down
// its opener fills) prints what it holds. A search that lost its connection, made again when the
// person answered Reintentar, runs again. The preview shows the pages
// the print command prints: its header, footer, margins and orientation, on the same page layout.
// Esc cancels the innermost thing: a date being typed, a cell being edited, and only then (in the
// windows that close on Esc) the window.
//
// Every column of the grid is at least as wide as its heading and its texts (never narrowed):
// the window widens them after each search, when it is first shown, and before printing and
// previewing.
#include "forms/framework/Lecturas.h"
#include "forms/framework/WindowEvents.h"
#include "forms/framework/WindowProtocol.h"
#include "grid/GridTypes.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <tuple>     // std::tie, for addPeriod
#include <utility>

class QComboBox;
class QDateEdit;
class QFrame;
class QHBoxLayout;
class QLabel;
class QToolButton;

namespace grid {
class Grid;
class GridPreview;
struct GridPageSetup;
}

namespace forms {

// Swap: the grid is hidden while the preview shows. Over: the grid stays visible behind it.
enum class PreviewKind { Swap, Over };

struct ReportSettings {
    QString name;      // the window's object name (empty: none)
    QString caption;
    QString gridName = QStringLiteral("sprDatos");
    QString previewName = QStringLiteral("PrvVista");
    QString frameName = QStringLiteral("FraSeleccion");   // empty: no filter frame

    // Print settings; a setting left empty is not touched (the grid keeps what it holds).
    QString title;   // empty: the product line appended to the base header; else a whole header with this title
    std::optional<int> marginTop, marginBottom, marginLeft, marginRight;   // twips
    std::optional<grid::GridOrientation> orientation;
    std::optional<bool> printBorder;
    bool footer = true;
    bool gridBorderNone = false;   // also removes the grid's frame on screen

    // The preview command: first every print setting (previewAsPrint), or only the ones named
    // here; then bind the preview to the grid (every time, or only before showing it) and toggle.
    PreviewKind previewKind = PreviewKind::Over;
    bool bindEveryTime = false;
    bool previewAsPrint = false;
    std::optional<int> previewMarginLeft, previewMarginRight;
    std::optional<bool> previewBorder;
    std::optional<grid::GridOrientation> previewOrientation;

    // Main-window items and window behaviour.
    bool showsCloseItem = false;    // File > "&Cerrar" with the buttons
    bool showsPrintItems = false;   // File > "&Imprimir" and "&Vista Previa" with the buttons
    bool hasDeactivation = true;    // false: the items stay when another child becomes active
    QList<int> deactivationHides = {10, 21, 20};
    bool gridViewOnActivation = false;   // activation hides the preview (and shows the grid)
    bool escCloses = false;
    enum class Size { Free, Maximised, Fixed } size = Size::Free;

    // The presets a report window starts from, given its object name and caption (and a list its
    // title); the window then sets what differs from its preset. Margins are top, bottom, left,
    // right. A list opens at its own size, a detail at its fixed size, the others maximised.
    //   sheet       a drawn sheet: margins 100, 100, 350, portrait, no printed border and no grid
    //               frame; the preview over the grid, its left margin 350, right 0, no border;
    //               deactivation hides buttons 10 and 21 only; activation shows the grid; Esc closes.
    //   comparison  the sheet with margins of 100 all round and the preview in the grid's place,
    //               its left margin 0.
    //   listing     grid "fpsDatos" and preview "fpsVista": margins of 100 all round, no printed
    //               border; the preview takes every print setting and shows in the grid's place;
    //               activation shows the grid; Esc closes.
    //   tally       the listing with preview "fpsvista", no step on activation or deactivation
    //               (the items stay when another window becomes active).
    //   list        free size under a whole header with `title`: margins 100, 100, 350, landscape;
    //               the preview over the grid takes every print setting.
    //   detail      a drill-down of fixed size without filters, grid "fpsDetalle": margins 300,
    //               100, 150, 100, portrait, a printed border, no grid frame; the preview in the
    //               grid's place, margins 0 and a border.
    static ReportSettings sheet(const QString& name, const QString& caption);
    static ReportSettings comparison(const QString& name, const QString& caption);
    static ReportSettings listing(const QString& name, const QString& caption);
    static ReportSettings tally(const QString& name, const QString& caption);
    static ReportSettings list(const QString& name, const QString& caption, const QString& title = {});
    static ReportSettings detail(const QString& name, const QString& caption);
};

// How a date picker shows its date.
enum class DateDisplay { DayMonthYear, SystemShort };

class ReportWindow : public QWidget, public LecturaAlAbrir {
    Q_OBJECT
public:
    explicit ReportWindow(const ReportSettings& settings, QWidget* parent = nullptr);
    ~ReportWindow() override;

    // A window whose print command does something else than print its grid overrides it.
    Q_INVOKABLE virtual void BotonImprimir();
    Q_INVOKABLE void BotonPreview();

    grid::Grid* grid() const { return grid_; }
    grid::GridPreview* preview() const { return preview_; }
    QFrame* filterFrame() const { return frame_; }
    bool previewShown() const;

    // The header text printed before the product line (appended headers).
    void setBaseHeader(const QString& header) { baseHeader_ = header; }
    // The period a whole header prints on its own line under the title (empty: none).
    void setTitlePeriod(const QString& period) { titlePeriod_ = period; }

    // The product line every printed header carries.
    static QString productLine();
    // The footer for a command run at `when`: right-aligned date, time and page numbers.
    static QString footerFor(const QDateTime& when);

    // Whether the last search failed: its figures could not be read, and the sheet says so.
    bool figuresMissing() const { return searchFailed_; }

    // The window's load (the second step of its opening): the readings named by leerAlAbrir, in
    // order, until one fails (false then: the opener deletes the window).
    bool leer() override;

protected:
    // The window's own step at the end of each activation, and at its unload after the items
    // were hidden.
    virtual void Form_Activate() {}
    virtual void Form_Unload() {}

    void showEvent(QShowEvent* event) override;

    // Back to the grid view: the preview hidden and the grid shown.
    void showGridView();
    // Binds the preview to the grid (the next preview shows the grid as it is then, on the pages
    // the print command prints).
    void bindPreview();

    // Filter frame helpers: a caption label and its control, left to right. The date pickers are
    // date boxes that take a typed date (DateBox); the search button takes the focus when clicked,
    // so that a date being typed is taken (or refused) before the search reads it.
    QDateEdit* addDatePicker(const QString& name, const QString& caption, DateDisplay display,
                             const QDate& date = QDate::currentDate());
    QComboBox* addCombo(const QString& name, const QString& caption);
    QToolButton* addSearchButton(const QString& name);
    void addFilter(const QString& caption, QWidget* control);
    void endFilters();   // what follows the last filter stays to the right
    // The period filters: date picker `fromName` "Fecha Inicio:" and "dtpFechaFin" `toCaption`.
    std::pair<QDateEdit*, QDateEdit*> addPeriod(const QString& fromName,
                                                DateDisplay display = DateDisplay::DayMonthYear,
                                                const QString& toCaption = QStringLiteral("Fecha Fin:"));
    // The search button after the last filter (then endFilters); its click runs `search`.
    QToolButton* endFiltersWithSearch(const QString& name, const std::function<void()>& search);

    // Runs a search with the busy pointer, filling the window's grids in one go (Grid::beginFill:
    // the screen shows them once the search ends). A database failure is shown through the
    // data-access object's error translator, any other failure in a message box; the temporary
    // tables of the search are gone by then (TempTable), and the grids shown as they are. Returns
    // false after a failure. runSearch is the report's search: it notes the dates it searched, and
    // after a failure the sheet says that its figures could not be read until a search works.
    // runQuery is any other reading (a drill-down), which leaves the sheet alone.
    bool runSearch(const std::function<void()>& search);
    bool runQuery(const std::function<void()>& query);
    // A reading of the window's load (the list of a combo), run by leer() through leerConReintento
    // under the window's caption, after the window was built.
    void leerAlAbrir(std::function<void()> leer);

private:
    // The pages the print command prints now: the grid's settings with the window's print
    // settings over them, the footer with the time `when`.
    grid::GridPageSetup printedPages(const QDateTime& when = QDateTime::currentDateTime()) const;
    void applyPrintSettings();
    // Before the paper: takes a date being typed and searches again when the boxes differ from
    // the last search or that search failed. False when nothing is to be printed.
    bool sheetFollowsBoxes();
    // The values of the filters (dates, combos, ticks, texts), to compare with the last search's.
    QStringList filterState() const;
    bool runQuery(const std::function<void()>& query, bool* reconnected);
    bool cancelTyping();
    void showFiguresMissing(bool missing);
    void onActivated();
    void onDeactivated();
    void onUnloading();
    void setItemsVisible(bool visible, bool deactivation);

    ReportSettings settings_;
    WindowEvents events_;
    QFrame* frame_ = nullptr;
    QHBoxLayout* frameLayout_ = nullptr;
    grid::Grid* grid_ = nullptr;
    grid::GridPreview* preview_ = nullptr;
    QToolButton* searchButton_ = nullptr;
    QLabel* figuresMissing_ = nullptr;
    QString baseHeader_;
    QString titlePeriod_;
    bool shown_ = false;
    bool searched_ = false;        // a search has run
    bool searchFailed_ = false;    // the last search failed
    bool retrySearch_ = false;     // the last search lost its connection, which was made again
    int searches_ = 0;             // the searches run
    QList<std::function<void()>> lecturas_;   // the readings of the load (leerAlAbrir)
    QStringList searchedState_;    // the filters' values after the last search
};

}  // namespace forms

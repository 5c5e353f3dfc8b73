// A window is opened in two steps, built and then read, by every opener (the menus' registry, a
// drill-down, a test or a window opening another): one whose reading failed is deleted unseen,
// one that read is shown once; showChild only shows.
#include "support/WindowTest.h"

#include "centraldb/DbError.h"
#include "forms/framework/DrillDown.h"
#include "forms/framework/Lecturas.h"
#include "forms/framework/WindowEvents.h"
#include "shell/WindowRegistry.h"

#include <QMdiArea>
#include <QPointer>
#include <functional>

namespace {

// A window that tells what happened to it, reading as it is told to.
class Ventana : public QWidget, public forms::LecturaAlAbrir {
public:
    enum class Lectura { Lee, Falla, Lanza };
    Ventana(Lectura lectura, QStringList* pasos) : lectura_(lectura), pasos_(pasos) {
        setWindowTitle(QStringLiteral("Ventana de prueba"));
        setAttribute(Qt::WA_DeleteOnClose);
        *pasos_ << QStringLiteral("construida");
    }
    ~Ventana() override { *pasos_ << QStringLiteral("borrada"); }
    bool leer() override {
        *pasos_ << QStringLiteral("leida") + (isVisible() ? QStringLiteral(" a la vista") : QString());
        if (lectura_ == Lectura::Lanza)
            throw centraldb::DbException(centraldb::DbError{1,
                                                            QStringLiteral("No se pudo leer"), QString()});
        return lectura_ == Lectura::Lee;
    }

private:
    Lectura lectura_;
    QStringList* pasos_;
};

class TwoStepTest : public wintest::WindowTest {
protected:
    void TearDown() override {
        shell::clearRegistry();
        WindowTest::TearDown();
    }
};

TEST_F(TwoStepTest, EveryOpenerReadsThenShowsOrDeletes) {
    using Lectura = Ventana::Lectura;
    using Opener = std::function<QWidget*(QWidget*)>;
    const struct {
        const char* opener;
        Opener abrir;
    } openers[] = {
        {"abrirVentana", [](QWidget* w) { return forms::abrirVentana(w); }},
        {"the drill-down", [](QWidget* w) {
             QPointer<QWidget> guard = w;
             forms::mostrarVentana(w);
             return guard.data();
         }},
        {"the registry", [](QWidget* w) {
             shell::registerWindow(QStringLiteral("Prueba"), [w] { return w; });
             return shell::openWindow(QStringLiteral("Prueba"));
         }},
    };
    const struct {
        Lectura lectura;
        bool shown;
        QStringList pasos;
        QStringList boxes;
    } cases[] = {
        {Lectura::Lee, true, {"construida", "leida"}, {}},
        {Lectura::Falla, false, {"construida", "leida", "borrada"}, {}},
        {Lectura::Lanza, false, {"construida", "leida", "borrada"}, {"No se pudo leer"}},
    };
    for (const auto& o : openers) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(o.opener) + " " + std::to_string(int(c.lectura)));
            QStringList pasos;
            QPointer<QWidget> w = new Ventana(c.lectura, &pasos);
            main->shown.clear();
            QWidget* opened = o.abrir(w);
            wintest::settle();
            // Read before it was ever seen; shown only when it read.
            EXPECT_EQ(pasos, c.pasos);
            EXPECT_EQ(opened != nullptr, c.shown);
            EXPECT_EQ(w.isNull(), !c.shown);
            EXPECT_EQ(main->shown.size(), c.shown ? 1 : 0);
            EXPECT_EQ(main->area()->subWindowList().size(), c.shown ? 1 : 0);
            EXPECT_EQ(takeBoxes(), c.boxes);
            main->closeAll();
            shell::clearRegistry();
        }
    }
}

TEST_F(TwoStepTest, TheRegistryReadsAWindowOnceAndShowChildOnlyShows) {
    QStringList pasos;
    int made = 0;
    shell::registerWindow(QStringLiteral("Prueba"), [&] {
        ++made;
        return new Ventana(Ventana::Lectura::Lee, &pasos);
    });
    QWidget* w = shell::openWindow(QStringLiteral("Prueba"));
    ASSERT_NE(w, nullptr);
    // Open already: brought to the front, not built or read again.
    EXPECT_EQ(shell::openWindow(QStringLiteral("Prueba")), w);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(pasos, (QStringList{"construida", "leida"}));

    // showChild shows a window as it is: it reads nothing and deletes nothing.
    QStringList otros;
    QPointer<QWidget> otra = new Ventana(Ventana::Lectura::Falla, &otros);
    forms::showChild(otra);
    EXPECT_FALSE(otra.isNull());
    EXPECT_TRUE(otra->isVisible());
    EXPECT_EQ(otros, QStringList{"construida"});
    main->closeAll();   // before the lists the windows write into go
}

}  // namespace

#pragma once
// Calling the record-window, report-window and grid pop-up protocols by name on a child window.
// Members are Q_INVOKABLE on the window; a member the window lacks is ignored.
#include <QString>

class QObject;

namespace platform { class Recordset; }

namespace forms {

// Calls `member()` on the window; false when the window lacks it.
bool callMember(QObject* window, const char* member);
// Calls `member(bool)` (BotonNuevoModificar); false when the window lacks it.
bool callMember(QObject* window, const char* member, bool argument);

// Record windows expose the recordset their controls are bound to (read by the find dialog).
class SearchableWindow {
public:
    virtual ~SearchableWindow() = default;
    virtual platform::Recordset* Recordset_de_Busqueda() = 0;
};

}  // namespace forms

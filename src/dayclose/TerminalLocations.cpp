#include "dayclose/TerminalLocations.h"

#include "data/SiteParameters.h"
#include "data/TerminalNames.h"
#include "platform/TerminalFiles.h"

namespace dayclose {

QString FileLocations::liveFile(const QString& terminal) const {
    return data::isValidTerminalName(terminal) ? platform::shares::liveFile(root, terminal, folder) : QString();
}

QString FileLocations::fetchedFile(const QString& terminal) const {
    return data::isValidTerminalName(terminal) ? platform::shares::fetchedFile(data, terminal) : QString();
}

std::optional<FileLocations> fileLocations(QString* problem) {
    FileLocations l;
    l.root = platform::shares::root();
    l.data = platform::shares::dataFolder();
    if (l.root.isEmpty()) {
        if (problem)
            *problem = QStringLiteral("Falta en la configuración la carpeta de los recursos compartidos de las "
                                      "terminales (Paths/TerminalsRoot)");
        return std::nullopt;
    }
    const QString parameter = data::parameterText(QStringLiteral("DIRTERMBD"));
    const std::optional<QString> folder = data::terminalFolder(parameter);
    if (!folder) {
        if (problem) *problem = data::invalidTerminalFolderMessage(parameter);
        return std::nullopt;
    }
    l.folder = *folder;
    return l;
}

const QList<platform::RequiredTable>& dayTables() {
    static const QList<platform::RequiredTable> tables = {
        {QStringLiteral("Comanda"),
         {"ID_Comanda", "ID_Empleado", "Num_Mesa", "Abierta", "Fecha_Apertura", "Fecha_Cierre", "Tipo",
          "Fecha_Trabajo", "Control", "CantHuespedes"}},
        {QStringLiteral("Cuenta"), {"ID_Comanda", "Num_Cuenta", "Pagada", "Num_Impresiones", "Total", "Control"}},
        {QStringLiteral("ProductosXCuenta"),
         {"ID_ProductosXCuenta", "ID_Comanda", "Num_Cuenta", "ID_Producto", "Comentario", "Preparado",
          "Precio_Venta", "Precio_Original", "ID_Tipo_Anulacion", "ID_Modo_Preparacion", "ID_Promocion",
          "ID_Paquete", "Empleado_Anulacion", "Hora_Anulacion", "Control"}},
        {QStringLiteral("Cortesia"), {"ID_ProductosXCuenta", "ID_Tipo_Cortesia", "Monto"}},
        {QStringLiteral("ImpuestosXCuenta"), {"ID_ProductosXCuenta", "ID_Tipo_Impuesto", "Monto_ImpuestosXCuenta"}},
        {QStringLiteral("Modificador"),
         {"ID_ProductosXCuenta", "ID_Tipo_Modificador", "Precio_Modificador", "Impuesto_Modificador"}},
        {QStringLiteral("Pago"),
         {"ID_Pago", "ID_comanda", "Num_Cuenta", "ID_Tipo_Pago", "Monto_Pago", "Propina", "Referencia", "Control"}},
    };
    return tables;
}

QString openFetchedCopy(platform::DbConnection& connection, const FileLocations& locations, const QString& terminal) {
    const QString file = locations.fetchedFile(terminal);
    const QString problem = file.isEmpty() ? data::invalidTerminalNameMessage(terminal)
                                           : platform::openCheckedCopy(connection, file, dayTables());
    if (problem.isEmpty()) return QString();
    return QStringLiteral("La base de datos de la terminal %1 no se puede leer: %2").arg(terminal, problem);
}

}  // namespace dayclose

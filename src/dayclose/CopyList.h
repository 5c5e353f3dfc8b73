#pragma once
// What the terminal database receives from the central database: the build copy list, run once
// per end of day in this order, and the two copies of a menu's content. Each entry is one call of
// Copia_A_Terminal: the terminal table, the FROM list of the central query, its select list (whose
// result names are the terminal table's columns) and its condition ("" for every row).
//
// A dated row (a tax rate, a courtesy type, a promotion) is copied while it is in force at the
// server's current date and time: started (its start at or before it; a courtesy type or promotion
// without a start counts as started) and not ended (its end at or after it, or no end). A row that
// starts later (tomorrow's new rate) is not copied yet, one that ended is no longer copied. A tax
// type gets one rate: of its rates in force, the one that started last (a rate's start is unique
// per tax type), so the rate a terminal charges never depends on the order rows come in.

namespace dayclose {

struct TerminalCopy {
    const char* table;
    const char* source;
    const char* columns;
    const char* condition;
};

inline constexpr TerminalCopy kBuildCopies[] = {
    {"Empleado", "Empleado",
     "ID_Empleado,Usuario,Nombre_Empleado || ' ' || Apellido_Paterno || ' ' || Apellido_Materno AS Nombre_Empleado,"
     "Contraseña,Tarjeta_magnetica,Estado_Empleado,Num_Tarjeta", ""},
    {"Grupo_Trabajo", "Grupo_Trabajo", "ID_Grupo_Trabajo,Nombre_Grupo_Trabajo", ""},
    {"EmpleadosXGrupo", "EmpleadosXGrupo", "ID_Empleado,ID_Grupo_Trabajo", ""},
    {"Permisos", "Permisos", "ID_Permiso", ""},
    {"PermisosXGrupo_Trabajo", "PermisosXGrupo_Trabajo", "ID_Grupo_Trabajo,ID_Permiso", ""},
    {"Mensajes", "Mensajes", "ID_Mensaje,Mensaje", "Mensaje_Activo=1"},
    {"Categoria", "Categoria", "ID_Categoria,Nombre_Categoria,Tipo_categoria", ""},
    {"Grupo_Impresoras", "Grupo_Impresoras", "ID_Grupo_Impresoras,Nombre_Grupo_Impresoras", ""},
    {"Terminal", "Terminal", "ID_Terminal,Nombre_Terminal,Direccion_IP,Estado_Terminal", ""},
    {"Impresora", "Impresora",
     "ID_Impresora,Nombre_Impresora,Puerto,Modo,ID_Terminal,Redirigido,Estado_Impresora,EsDeCheques,Id_Impresora_Respaldo", ""},
    {"ImpresorasXGrupo", "ImpresorasXGrupo", "ID_Impresora,ID_Grupo_Impresoras", ""},
    {"Tipos_Impuesto", "Tipos_Impuesto,PorcentajeXTipo_Impuesto",
     "Tipos_Impuesto.ID_Tipo_Impuesto,Nombre_Tipo_Impuesto,Porcentaje,Tipo_Imp_Activo",
     "Tipos_Impuesto.ID_Tipo_Impuesto=PorcentajeXTipo_Impuesto.ID_Tipo_Impuesto AND Fecha_Inicio_Impuesto<=LOCALTIMESTAMP "
     "AND (Fecha_Fin_Impuesto IS NULL OR Fecha_Fin_Impuesto>=LOCALTIMESTAMP) AND NOT EXISTS (SELECT 1 FROM "
     "PorcentajeXTipo_Impuesto Posterior WHERE Posterior.ID_Tipo_Impuesto=PorcentajeXTipo_Impuesto.ID_Tipo_Impuesto AND "
     "Posterior.Fecha_Inicio_Impuesto>PorcentajeXTipo_Impuesto.Fecha_Inicio_Impuesto AND "
     "Posterior.Fecha_Inicio_Impuesto<=LOCALTIMESTAMP AND (Posterior.Fecha_Fin_Impuesto IS NULL OR "
     "Posterior.Fecha_Fin_Impuesto>=LOCALTIMESTAMP))"},
    {"Tipos_Anulacion", "Tipos_Anulacion", "ID_Tipo_Anulacion,Nombre_Tipos_Anulacion,Regresa_Existencia", ""},
    {"Modo_Preparacion", "Modo_Preparacion", "ID_Modo_Preparacion,Nombre_Modo_Preparacion,Indicador", ""},
    {"Tipo_Modificador", "Tipo_Modificador",
     "ID_Tipo_Modificador,Nombre_Tipo_Modificador,Precio_Tipo_Modificador,Estado_Modificador", ""},
    {"Grupo_Modificadores", "Grupo_Modificadores",
     "ID_Grupo_Modificadores,Nombre_Grupo_Modificadores,Fluir_automatico,Grupo_Mod_Activo", ""},
    {"TiposXGrupo_Modificadores", "TiposXGrupo_Modificadores", "ID_Grupo_Modificadores,ID_Tipo_Modificador", ""},
    {"Producto", "Producto",
     "ID_Producto,ID_Categoria,Nombre_Boton,Nombre_Cuenta,0 AS Precio_Producto,Existencia,Abierto,"
     "ID_Grupo_Impresoras,ID_Grupo_Modificadores,Estado,Paquete", ""},
    {"Tipo_Cortesia", "Tipo_Cortesia",
     "ID_Tipo_Cortesia,Nombre_Tipo_Cortesia,Tipo_Cortesia,Cantidad_Cortesia,Cantidad_Maxima,Sel_articulo,Cortesia_Activa",
     "COALESCE(Fecha_Inicio_Cortesia,'-infinity')<=LOCALTIMESTAMP AND (Fecha_Fin_Cortesia IS NULL OR "
     "Fecha_Fin_Cortesia>=LOCALTIMESTAMP)"},
    {"ProductoXTipo_Cortesia", "Tipo_Cortesia,ProductoXTipo_Cortesia", "Tipo_Cortesia.ID_Tipo_Cortesia,ID_Producto",
     "Tipo_Cortesia.ID_Tipo_Cortesia=ProductoXTipo_Cortesia.ID_Tipo_Cortesia AND COALESCE(Fecha_Inicio_Cortesia,"
     "'-infinity')<=LOCALTIMESTAMP AND (Fecha_Fin_Cortesia IS NULL OR Fecha_Fin_Cortesia>=LOCALTIMESTAMP)"},
    {"Tipo_Pago", "Tipo_Pago", "ID_Tipo_Pago,Nombre_Tipo_Pago,Clase,Abrir_gaveta", ""},
    {"ImpuestosXProducto", "ImpuestosXProducto", "ID_Tipo_Impuesto,ID_Producto,Incluir_en_precio", ""},
    {"Secciones_Paquete", "Secciones_Paquete", "Id_Seccion_Paquete,Nombre_Seccion,ID_Producto,Numero", ""},
    {"ProductosXSeccion", "ProductosXSeccion", "ID_Seccion_Paquete,ID_Producto", ""},
    {"Promocion", "Promocion", "ID_Promocion,ClaveUsr,Nombre_Promocion,Tipo_Promocion,CantMesa,Activo",
     "COALESCE(Fecha_Inicio_Promocion,'-infinity')<=LOCALTIMESTAMP AND (Fecha_Fin_Promocion IS NULL OR "
     "Fecha_Fin_Promocion>=LOCALTIMESTAMP)"},
    {"Grupo_Promocional", "Grupo_Promocional", "ID_Grupo_Promocional,Nombre_Gpo_Promocional", ""},
    {"Detalle_Gpo_Promocional", "Detalle_Gpo_Promocional", "ID_Grupo_Promocional,ID_Producto", ""},
    {"Grupo_Obsequios", "Grupo_Obsequios", "ID_Grupo_Obsequio,Nombre_Gpo_Obsequio", ""},
    {"Detalle_Gpo_Obsequios", "Detalle_Gpo_Obsequios", "ID_Grupo_Obsequio,ID_Producto", ""},
    {"Detalle_Promocion", "Detalle_Promocion",
     "ID_Detalle_Promocion,ID_Promocion,CantMinima,CantMaxima,CantObsequios,Descuento,ID_Grupo_Promocional,"
     "ID_Grupo_Obsequios", ""},
    {"Parametros", "Parametros", "ID_Parametro,Valor_Num,Valor_Cad", ""},
};

// A menu's content: its sub-menus (the condition ends with the menu's id, see submenuCondition)
// and the products of every sub-menu.
inline constexpr TerminalCopy kSubmenuCopy = {"Submenu", "Submenu,SubmenuXMenu",
                                              "Submenu.ID_Submenu,Nombre_Submenu,SubMenu_Fijo,Orden",
                                              "Submenu.ID_Submenu=SubmenuXMenu.ID_Submenu AND ID_Menu="};
inline constexpr TerminalCopy kProductosXSubmenuCopy = {"ProductosXSubmenu", "ProductosXSubmenu",
                                                        "ID_Submenu,ID_Producto", ""};

}  // namespace dayclose

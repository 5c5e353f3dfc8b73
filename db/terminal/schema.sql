-- Terminal database file (SQLite): the template Plantilla.mdb that the end of day copies to
-- Kavro_Terminal.mdb, fills from the central database and sends to every terminal.
--
-- Table and column names are the central ones (names match in any letter case). The catalog,
-- staff and rule tables hold the columns the end of day copies; three columns exist here only:
-- Producto.Precio_Producto (the price on the terminal's menu), Tipos_Impuesto.Porcentaje (the
-- rate in force) and Submenu.Orden (the sub-menu's place on the terminal's menu). The day tables
-- have the central columns. Keys are the central keys: a copied row whose key is already present
-- is skipped. The template holds no rows.

CREATE TABLE Empleado (
    ID_Empleado        INTEGER PRIMARY KEY,
    Usuario            TEXT COLLATE NOCASE,
    Nombre_Empleado    TEXT COLLATE NOCASE,     -- first name and both surnames
    Contraseña         TEXT,
    Tarjeta_magnetica  SMALLINT DEFAULT 0,
    Estado_Empleado    TEXT COLLATE NOCASE,
    Num_Tarjeta        TEXT COLLATE NOCASE
);

CREATE TABLE Grupo_Trabajo (
    ID_Grupo_Trabajo      INTEGER PRIMARY KEY,
    Nombre_Grupo_Trabajo  TEXT COLLATE NOCASE
);

CREATE TABLE EmpleadosXGrupo (
    ID_Empleado       INTEGER NOT NULL,
    ID_Grupo_Trabajo  INTEGER NOT NULL,
    PRIMARY KEY (ID_Empleado, ID_Grupo_Trabajo)
);

CREATE TABLE Permisos (
    ID_Permiso  INTEGER PRIMARY KEY
);

CREATE TABLE PermisosXGrupo_Trabajo (
    ID_Grupo_Trabajo  INTEGER NOT NULL,
    ID_Permiso        INTEGER NOT NULL,
    PRIMARY KEY (ID_Grupo_Trabajo, ID_Permiso)
);

CREATE TABLE Mensajes (
    ID_Mensaje  INTEGER PRIMARY KEY,
    Mensaje     TEXT COLLATE NOCASE
);

CREATE TABLE Categoria (
    ID_Categoria      INTEGER PRIMARY KEY,
    Nombre_Categoria  TEXT COLLATE NOCASE,
    Tipo_Categoria    TEXT COLLATE NOCASE
);

CREATE TABLE Grupo_Impresoras (
    ID_Grupo_Impresoras      INTEGER PRIMARY KEY,
    Nombre_Grupo_Impresoras  TEXT COLLATE NOCASE
);

CREATE TABLE Terminal (
    ID_Terminal      INTEGER PRIMARY KEY,
    Nombre_Terminal  TEXT COLLATE NOCASE,
    Direccion_IP     TEXT COLLATE NOCASE,
    Estado_Terminal  TEXT COLLATE NOCASE
);

CREATE TABLE Impresora (
    ID_Impresora           INTEGER PRIMARY KEY,
    Nombre_Impresora       TEXT COLLATE NOCASE,
    Puerto                 TEXT COLLATE NOCASE,
    Modo                   TEXT COLLATE NOCASE,
    ID_Terminal            INTEGER,
    Redirigido             INTEGER,
    Estado_Impresora       TEXT COLLATE NOCASE,
    EsDeCheques            SMALLINT DEFAULT 0,
    Id_Impresora_Respaldo  INTEGER
);

CREATE TABLE ImpresorasXGrupo (
    ID_Impresora         INTEGER NOT NULL,
    ID_Grupo_Impresoras  INTEGER NOT NULL,
    PRIMARY KEY (ID_Grupo_Impresoras, ID_Impresora)
);

-- One row per tax type, with the rate in force when the file was built.
CREATE TABLE Tipos_Impuesto (
    ID_Tipo_Impuesto      INTEGER PRIMARY KEY,
    Nombre_Tipo_Impuesto  TEXT COLLATE NOCASE,
    Porcentaje            NUMERIC(7,6),
    Tipo_Imp_Activo       SMALLINT DEFAULT 1
);

CREATE TABLE Tipos_Anulacion (
    ID_Tipo_Anulacion       INTEGER PRIMARY KEY,
    Nombre_Tipos_Anulacion  TEXT COLLATE NOCASE,
    Regresa_Existencia      SMALLINT DEFAULT 1
);

CREATE TABLE Modo_Preparacion (
    ID_Modo_Preparacion      INTEGER PRIMARY KEY,
    Nombre_Modo_Preparacion  TEXT COLLATE NOCASE,
    Indicador                TEXT COLLATE NOCASE
);

CREATE TABLE Tipo_Modificador (
    ID_Tipo_Modificador      INTEGER PRIMARY KEY,
    Nombre_Tipo_Modificador  TEXT COLLATE NOCASE,
    Precio_Tipo_Modificador  NUMERIC(19,4) DEFAULT 0,
    Estado_Modificador       TEXT COLLATE NOCASE
);

CREATE TABLE Grupo_Modificadores (
    ID_Grupo_Modificadores      INTEGER PRIMARY KEY,
    Nombre_Grupo_Modificadores  TEXT COLLATE NOCASE,
    Fluir_automatico            SMALLINT DEFAULT 0,
    Grupo_Mod_Activo            SMALLINT DEFAULT 1
);

CREATE TABLE TiposXGrupo_Modificadores (
    ID_Grupo_Modificadores  INTEGER NOT NULL,
    ID_Tipo_Modificador     INTEGER NOT NULL,
    PRIMARY KEY (ID_Grupo_Modificadores, ID_Tipo_Modificador)
);

-- Precio_Producto: the product's price on the terminal's menu (0 when it has none there).
CREATE TABLE Producto (
    ID_Producto             INTEGER PRIMARY KEY,
    ID_Categoria            INTEGER,
    Nombre_Boton            TEXT COLLATE NOCASE,
    Nombre_Cuenta           TEXT COLLATE NOCASE,
    Precio_Producto         NUMERIC(19,4) DEFAULT 0,
    Existencia              NUMERIC(7,3) DEFAULT 0,
    Abierto                 SMALLINT DEFAULT 0,
    ID_Grupo_Impresoras     INTEGER,
    ID_Grupo_Modificadores  INTEGER,
    Estado                  TEXT COLLATE NOCASE,
    Paquete                 SMALLINT DEFAULT 0
);

CREATE TABLE Tipo_Cortesia (
    ID_Tipo_Cortesia      INTEGER PRIMARY KEY,
    Nombre_Tipo_Cortesia  TEXT COLLATE NOCASE,
    Tipo_Cortesia         TEXT COLLATE NOCASE,
    Cantidad_Cortesia     NUMERIC(19,4),
    Cantidad_Maxima       NUMERIC(19,4),
    Sel_articulo          SMALLINT DEFAULT 1,
    Cortesia_Activa       SMALLINT DEFAULT 1
);

CREATE TABLE ProductoXTipo_Cortesia (
    ID_Tipo_Cortesia  INTEGER NOT NULL,
    ID_Producto       INTEGER NOT NULL,
    PRIMARY KEY (ID_Tipo_Cortesia, ID_Producto)
);

CREATE TABLE Tipo_Pago (
    ID_Tipo_Pago      INTEGER PRIMARY KEY,
    Nombre_Tipo_Pago  TEXT COLLATE NOCASE,
    Clase             TEXT COLLATE NOCASE,
    Abrir_gaveta      SMALLINT DEFAULT 1
);

CREATE TABLE ImpuestosXProducto (
    ID_Tipo_Impuesto   INTEGER NOT NULL,
    ID_Producto        INTEGER NOT NULL,
    Incluir_en_precio  SMALLINT DEFAULT 0,
    PRIMARY KEY (ID_Producto, ID_Tipo_Impuesto)
);

CREATE TABLE Secciones_Paquete (
    Id_Seccion_Paquete  INTEGER PRIMARY KEY,
    Nombre_Seccion      TEXT COLLATE NOCASE,
    ID_Producto         INTEGER,
    Numero              INTEGER
);

CREATE TABLE ProductosXSeccion (
    ID_Seccion_Paquete  INTEGER NOT NULL,
    ID_Producto         INTEGER NOT NULL,
    PRIMARY KEY (ID_Seccion_Paquete, ID_Producto)
);

CREATE TABLE Promocion (
    ID_Promocion      INTEGER PRIMARY KEY,
    ClaveUsr          SMALLINT DEFAULT 0,
    Nombre_Promocion  TEXT COLLATE NOCASE,
    Tipo_Promocion    TEXT COLLATE NOCASE,
    CantMesa          SMALLINT,
    Activo            SMALLINT DEFAULT 1
);

CREATE TABLE Grupo_Promocional (
    ID_Grupo_Promocional    INTEGER PRIMARY KEY,
    Nombre_Gpo_Promocional  TEXT COLLATE NOCASE
);

CREATE TABLE Detalle_Gpo_Promocional (
    ID_Grupo_Promocional  INTEGER NOT NULL,
    ID_Producto           INTEGER NOT NULL,
    PRIMARY KEY (ID_Grupo_Promocional, ID_Producto)
);

CREATE TABLE Grupo_Obsequios (
    ID_Grupo_Obsequio    INTEGER PRIMARY KEY,
    Nombre_Gpo_Obsequio  TEXT COLLATE NOCASE
);

CREATE TABLE Detalle_Gpo_Obsequios (
    ID_Grupo_Obsequio  INTEGER NOT NULL,
    ID_Producto        INTEGER NOT NULL,
    PRIMARY KEY (ID_Grupo_Obsequio, ID_Producto)
);

CREATE TABLE Detalle_Promocion (
    ID_Detalle_Promocion  INTEGER PRIMARY KEY,
    ID_Promocion          INTEGER,
    CantMinima            INTEGER,
    CantMaxima            INTEGER,
    CantObsequios         INTEGER,
    Descuento             NUMERIC(6,2),
    ID_Grupo_Promocional  INTEGER,
    ID_Grupo_Obsequios    INTEGER
);

CREATE TABLE Parametros (
    ID_Parametro  TEXT COLLATE NOCASE PRIMARY KEY,
    Valor_Num     NUMERIC,
    Valor_Cad     TEXT COLLATE NOCASE
);

-- Sub-menus of the terminal's menu and their products (refilled per menu by the end of day).
CREATE TABLE Submenu (
    ID_Submenu      INTEGER PRIMARY KEY,
    Nombre_Submenu  TEXT COLLATE NOCASE,
    SubMenu_Fijo    SMALLINT DEFAULT 0,
    Orden           INTEGER DEFAULT 0
);

CREATE TABLE ProductosXSubmenu (
    ID_Submenu   INTEGER NOT NULL,
    ID_Producto  INTEGER NOT NULL,
    PRIMARY KEY (ID_Submenu, ID_Producto)
);

-- Day tables: what the terminal records until the next end of day.

CREATE TABLE Comanda (
    ID_Comanda      INTEGER PRIMARY KEY,
    ID_Empleado     INTEGER,
    Num_Mesa        INTEGER,
    Abierta         SMALLINT DEFAULT 0,
    Fecha_Apertura  DATETIME,
    Fecha_Cierre    DATETIME,
    Tipo            TEXT COLLATE NOCASE,
    Fecha_Trabajo   CHAR(8),
    Control         INTEGER DEFAULT 0,
    CantHuespedes   INTEGER DEFAULT 0
);

CREATE TABLE Cuenta (
    ID_Comanda       INTEGER NOT NULL,
    Num_Cuenta       SMALLINT NOT NULL,
    Pagada           SMALLINT DEFAULT 0,
    Num_Impresiones  INTEGER DEFAULT 0,
    Total            NUMERIC(19,4) DEFAULT 0,
    Control          INTEGER DEFAULT 0,
    PRIMARY KEY (ID_Comanda, Num_Cuenta)
);

CREATE TABLE ProductosXCuenta (
    ID_ProductosXCuenta  INTEGER PRIMARY KEY,
    ID_Comanda           INTEGER,
    Num_Cuenta           SMALLINT,
    ID_Producto          INTEGER,
    Comentario           TEXT COLLATE NOCASE,
    Preparado            SMALLINT DEFAULT 0,
    Precio_Venta         NUMERIC(19,4) DEFAULT 0,
    Precio_Original      NUMERIC(19,4) DEFAULT 0,
    ID_Tipo_Anulacion    INTEGER,
    ID_Modo_Preparacion  INTEGER,
    ID_Promocion         INTEGER,
    ID_Paquete           INTEGER,
    Empleado_Anulacion   INTEGER,
    Hora_Anulacion       DATETIME,
    Control              INTEGER DEFAULT 0
);

CREATE TABLE Cortesia (
    ID_ProductosXCuenta  INTEGER NOT NULL,
    ID_Tipo_Cortesia     INTEGER NOT NULL,
    Monto                NUMERIC(19,4) DEFAULT 0,
    PRIMARY KEY (ID_ProductosXCuenta, ID_Tipo_Cortesia)
);

CREATE TABLE ImpuestosXCuenta (
    ID_ProductosXCuenta     INTEGER NOT NULL,
    ID_Tipo_Impuesto        INTEGER NOT NULL,
    Monto_ImpuestosXCuenta  NUMERIC(19,4) DEFAULT 0,
    PRIMARY KEY (ID_ProductosXCuenta, ID_Tipo_Impuesto)
);

CREATE TABLE Modificador (
    ID_ProductosXCuenta   INTEGER NOT NULL,
    ID_Tipo_Modificador   INTEGER NOT NULL,
    Precio_Modificador    NUMERIC(19,4) DEFAULT 0,
    Impuesto_Modificador  NUMERIC(19,4) DEFAULT 0,
    PRIMARY KEY (ID_ProductosXCuenta, ID_Tipo_Modificador)
);

CREATE TABLE Pago (
    ID_Pago       INTEGER PRIMARY KEY,
    ID_comanda    INTEGER,
    Num_Cuenta    SMALLINT,
    ID_Tipo_Pago  INTEGER,
    Monto_Pago    NUMERIC(19,4) DEFAULT 0,
    Propina       NUMERIC(19,4) DEFAULT 0,
    Referencia    TEXT COLLATE NOCASE,
    Control       INTEGER DEFAULT 0
);

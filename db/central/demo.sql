-- Demo restaurant for the run command (loaded after schema.sql and routines.sql, inside the one
-- transaction of scripts/dbload).
-- Names of the restaurant, its people and its dishes are invented.
--
-- Employee passwords are left NULL here; the run script enciphers the demo passwords listed in
-- demo-passwords.txt (demo only) and stores them in Empleado.Contraseña.
--
-- The sales cover the three days before the day the database is loaded; the work date is that
-- day, so the reports have recent data to show.


-- Company and site ---------------------------------------------------------------------------------

INSERT INTO Empresas (CveEmpresa, NombreCorto, RazonSocial, Calle, Colonia, delmunicipio, Estado, CP,
                      Telefono1, RFC, FechaActivacion, ActivacionProgramada) VALUES
    (1, 'VALDEMORA', 'GRUPO RESTAURANTERO VALDEMORA SA DE CV', 'AV. DE LOS FRESNOS 214',
     'COL. LOMAS DEL SAUCE', 'SANTIAGO DE QUERETARO', 'QUERETARO, QRO.', '76020', '24681',
     'GRV980312AB4', '2020-01-15', 0);

UPDATE Parametros SET Valor_Cad = 'KAVRO' WHERE ID_Parametro = 'DIRTERMBD';
UPDATE Parametros SET Valor_Num = 1 WHERE ID_Parametro = 'TERMINAL';
UPDATE Parametros SET Valor_Num = 1 WHERE ID_Parametro = 'CVEEMPRESA';
UPDATE Parametros SET Valor_Cad = 'SUCURSAL CENTRO' WHERE ID_Parametro = 'SUCURSAL';
UPDATE Parametros SET Valor_Cad = 'AV. DE LOS FRESNOS 214' WHERE ID_Parametro = 'DIRECCIONCALLE';
UPDATE Parametros SET Valor_Cad = 'LOCAL 3, PLAZA ALAMEDA' WHERE ID_Parametro = 'DIRECCIONCALLE2';
UPDATE Parametros SET Valor_Cad = 'COL. LOMAS DEL SAUCE' WHERE ID_Parametro = 'DIRECCIONCOL';
UPDATE Parametros SET Valor_Cad = 'SANTIAGO DE QUERETARO' WHERE ID_Parametro = 'DIRECCIONDEL';
UPDATE Parametros SET Valor_Cad = 'QUERETARO, QRO.' WHERE ID_Parametro = 'DIRECCIONEYC';
UPDATE Parametros SET Valor_Cad = '76020' WHERE ID_Parametro = 'DIRECCIONCP';
UPDATE Parametros SET Valor_Cad = 'GRV980312AB4' WHERE ID_Parametro = 'RFC';
UPDATE Parametros SET Valor_Cad = 'A' WHERE ID_Parametro = 'SERIE';
UPDATE Parametros SET Valor_Num = 3 WHERE ID_Parametro = 'NUM_TIEMPOS';
UPDATE Parametros SET Valor_Num = 10 WHERE ID_Parametro = 'PORPROPINA';
UPDATE Parametros SET Valor_Num = 2 WHERE ID_Parametro = 'FONTSIZE_COM';
UPDATE Parametros SET Valor_Num = 17.25 WHERE ID_Parametro = 'TC_US';
UPDATE Parametros SET Valor_Cad = to_char(CURRENT_DATE, 'DDMMYYYY') WHERE ID_Parametro = 'FECHA_TRABAJO';

INSERT INTO Seccion_dia (Nombre, Hora_inicio, Hora_Fin) VALUES
    ('DESAYUNO', '1900-01-01 07:00:00', '1900-01-01 11:59:59'),
    ('COMIDA',   '1900-01-01 12:00:00', '1900-01-01 17:59:59'),
    ('CENA',     '1900-01-01 18:00:00', '1900-01-01 01:00:00');   -- runs past midnight

-- Menus, terminals and printers ----------------------------------------------------------------------

INSERT INTO Menu (ID_Menu, Nombre_Menu, Descripcion, Menu_Activo) VALUES
    (1, 'GENERAL', 'Precios del salón', 1),
    (2, 'TERRAZA', 'Precios de la terraza y de eventos', 1);

INSERT INTO Terminal (ID_Terminal, Nombre_Terminal, ID_Menu, Direccion_IP, Estado_Terminal, Servidor, Servidor_Backup) VALUES
    (1, 'CAJA01',    1, '192.168.1.11', 'A', 1, 0),
    (2, 'TERRAZA01', 2, '192.168.1.12', 'A', 0, 1);

INSERT INTO Impresora (ID_Impresora, Nombre_Impresora, Puerto, Modo, ID_Terminal, Redirigido,
                       Estado_Impresora, EsDeCheques, Id_Impresora_Respaldo, Comentario) VALUES
    (1, 'COCINA', 'COM1', 'E', 1, 1, 'A', 0, NULL, 'Comandas de cocina caliente'),
    (2, 'BARRA',  'COM2', 'S', 2, 2, 'A', 0, 1,    'Bebidas y cafetería'),
    (3, 'CAJA',   'LPT1', 'C', 1, 3, 'A', 1, NULL, 'Tickets de cuenta');

INSERT INTO Grupo_Impresoras (ID_Grupo_Impresoras, Nombre_Grupo_Impresoras) VALUES
    (1, 'COCINA'), (2, 'BARRA'), (3, 'COCINA Y BARRA');
INSERT INTO ImpresorasXGrupo (ID_Impresora, ID_Grupo_Impresoras) VALUES
    (1, 1), (2, 2), (1, 3), (2, 3);

-- Modifiers and preparation modes -------------------------------------------------------------------

INSERT INTO Tipo_Modificador (ID_Tipo_Modificador, Nombre_Tipo_Modificador, Estado_Modificador, Precio_Tipo_Modificador) VALUES
    (1, 'SIN CEBOLLA', 'A', 0), (2, 'SIN CHILE', 'A', 0), (3, 'EXTRA QUESO', 'A', 15),
    (4, 'TERMINO ROJO', 'A', 0), (5, 'TERMINO MEDIO', 'A', 0), (6, 'BIEN COCIDO', 'A', 0),
    (7, 'SIN HIELO', 'A', 0), (8, 'DOBLE CARNE', 'A', 35), (9, 'AGUACATE EXTRA', 'A', 20),
    (10, 'TOCINO', 'S', 18);

INSERT INTO Grupo_Modificadores (ID_Grupo_Modificadores, Nombre_Grupo_Modificadores, Fluir_automatico, Grupo_Mod_Activo) VALUES
    (1, 'TERMINOS DE CARNE', 1, 1), (2, 'EXTRAS HAMBURGUESA', 0, 1), (3, 'BEBIDAS', 0, 1),
    (4, 'ANTOJITOS', 0, 1);
INSERT INTO TiposXGrupo_Modificadores (ID_Grupo_Modificadores, ID_Tipo_Modificador) VALUES
    (1, 4), (1, 5), (1, 6),
    (2, 3), (2, 8), (2, 1), (2, 9), (2, 10),
    (3, 7),
    (4, 1), (4, 2), (4, 3), (4, 9);

INSERT INTO Modo_Preparacion (ID_Modo_Preparacion, Nombre_Modo_Preparacion, Indicador) VALUES
    (1, 'PARA LLEVAR', 'LLEVAR'), (2, 'COMER AQUI', 'AQUI'), (3, 'SIN SAL', 'S/SAL');

-- Categories, taxes and products --------------------------------------------------------------------

INSERT INTO Categoria (ID_Categoria, Nombre_Categoria, Tipo_Categoria) VALUES
    (1, 'BEBIDAS', 'V'), (2, 'ENTRADAS', 'V'), (3, 'SOPAS', 'V'), (4, 'PLATOS FUERTES', 'V'),
    (5, 'POSTRES', 'V'), (6, 'PAQUETES', 'V'), (7, 'CAFETERIA', 'S'), (8, 'ARTICULOS', 'R');

INSERT INTO Tipos_Impuesto (ID_Tipo_Impuesto, Nombre_Tipo_Impuesto, Tipo_Imp_Activo) VALUES
    (1, 'IVA', 1), (2, 'IEPS', 1);
INSERT INTO PorcentajeXTipo_Impuesto (ID_Tipo_Impuesto, Fecha_Inicio_Impuesto, Fecha_Fin_Impuesto, Porcentaje) VALUES
    (1, '2000-01-01', '2009-12-31', 0.15),
    (1, '2010-01-01', NULL, 0.16),
    (2, '2014-01-01', NULL, 0.08);

-- Columns: key, full name, button caption, bill name, category, printer group, modifier group,
-- price on the GENERAL menu, stock, state, special.
CREATE TEMP TABLE demo_producto (id int, nombre text, boton text, cuenta text, cat int, gpo_imp int,
                                 gpo_mod int, precio numeric, existencia numeric, estado text, especial int);
INSERT INTO demo_producto VALUES
    (1,  'REFRESCO DE COLA',      'REFRESCO\nCOLA',    'REFRESCO COLA',    1, 2, 3,    32, 240, 'A', 0),
    (2,  'REFRESCO DE LIMON',     'REFRESCO\nLIMON',   'REFRESCO LIMON',   1, 2, 3,    32, 120, 'A', 0),
    (3,  'AGUA MINERAL',          'AGUA\nMINERAL',     'AGUA MINERAL',     1, 2, 3,    28, 200, 'A', 0),
    (4,  'AGUA DE JAMAICA',       'AGUA DE\nJAMAICA',  'AGUA JAMAICA',     1, 2, 3,    35, 80,  'A', 0),
    (5,  'AGUA DE HORCHATA',      'AGUA DE\nHORCHATA', 'AGUA HORCHATA',    1, 2, 3,    35, 80,  'A', 0),
    (6,  'LIMONADA',              'LIMONADA',          'LIMONADA',         1, 2, 3,    38, 90,  'A', 0),
    (7,  'NARANJADA',             'NARANJADA',         'NARANJADA',        1, 2, 3,    38, 90,  'A', 0),
    (8,  'CERVEZA CLARA',         'CERVEZA\nCLARA',    'CERVEZA CLARA',    1, 2, NULL, 45, 300, 'A', 0),
    (9,  'CERVEZA OSCURA',        'CERVEZA\nOSCURA',   'CERVEZA OSCURA',   1, 2, NULL, 48, 0,   'S', 0),
    (10, 'JUGO DE NARANJA',       'JUGO DE\nNARANJA',  'JUGO NARANJA',     1, 2, 3,    42, 60,  'A', 0),
    (11, 'CAFE AMERICANO',        'CAFE\nAMERICANO',   'CAFE AMERICANO',   7, 2, NULL, 30, 500, 'A', 0),
    (12, 'CAFE CAPUCHINO',        'CAFE\nCAPUCHINO',   'CAPUCHINO',        7, 2, NULL, 42, 500, 'A', 0),
    (13, 'TE DE MANZANILLA',      'TE DE\nMANZANILLA', 'TE MANZANILLA',    7, 2, NULL, 25, 150, 'A', 0),
    (14, 'CHOCOLATE CALIENTE',    'CHOCOLATE',         'CHOCOLATE',        7, 2, NULL, 40, 150, 'A', 0),
    (15, 'GUACAMOLE',             'GUACAMOLE',         'GUACAMOLE',        2, 1, 4,    85, 60,  'A', 0),
    (16, 'QUESO FUNDIDO',         'QUESO\nFUNDIDO',    'QUESO FUNDIDO',    2, 1, 4,    95, 60,  'A', 0),
    (17, 'NACHOS CON QUESO',      'NACHOS',            'NACHOS',           2, 1, 4,    78, 60,  'A', 0),
    (18, 'TOSTADAS DE TINGA',     'TOSTADAS\nTINGA',   'TOSTADAS TINGA',   2, 1, 4,    70, 60,  'A', 0),
    (19, 'ENSALADA DE LA CASA',   'ENSALADA\nCASA',    'ENSALADA CASA',    2, 1, NULL, 75, 40,  'A', 0),
    (20, 'SOPA DE TORTILLA',      'SOPA DE\nTORTILLA', 'SOPA TORTILLA',    3, 1, NULL, 68, 50,  'A', 0),
    (21, 'CONSOME DE POLLO',      'CONSOME',           'CONSOME POLLO',    3, 1, NULL, 60, 50,  'A', 0),
    (22, 'CREMA DE ELOTE',        'CREMA DE\nELOTE',   'CREMA ELOTE',      3, 1, NULL, 62, 50,  'A', 0),
    (23, 'CALDO DE RES',          'CALDO DE\nRES',     'CALDO RES',        3, 1, NULL, 90, 0,   'D', 0),
    (24, 'ARRACHERA',             'ARRACHERA',         'ARRACHERA',        4, 1, 1,    250, 40, 'A', 0),
    (25, 'FILETE A LA PIMIENTA',  'FILETE\nPIMIENTA',  'FILETE PIMIENTA',  4, 1, 1,    265, 30, 'A', 0),
    (26, 'POLLO EN MOLE',         'POLLO EN\nMOLE',    'POLLO MOLE',       4, 1, NULL, 165, 40, 'A', 1),
    (27, 'ENCHILADAS VERDES',     'ENCHILADAS\nVERDES','ENCHILADAS VERDES',4, 1, 4,    130, 50, 'A', 0),
    (28, 'ENCHILADAS SUIZAS',     'ENCHILADAS\nSUIZAS','ENCHILADAS SUIZAS',4, 1, 4,    135, 50, 'A', 0),
    (29, 'TACOS AL PASTOR',       'TACOS\nPASTOR',     'TACOS PASTOR',     4, 1, 4,    110, 80, 'A', 0),
    (30, 'HAMBURGUESA CLASICA',   'HAMB.\nCLASICA', 'HAMBURGUESA',   4, 1, 2,    145, 50, 'A', 0),
    (31, 'HAMBURGUESA SERRANA',   'HAMB.\nSERRANA', 'HAMB. SERRANA', 4, 1, 2,    160, 50, 'A', 0),
    (32, 'PESCADO A LA TALLA',    'PESCADO\nTALLA',    'PESCADO TALLA',    4, 1, NULL, 210, 20, 'A', 0),
    (33, 'CHILES RELLENOS',       'CHILES\nRELLENOS',  'CHILES RELLENOS',  4, 1, NULL, 140, 30, 'A', 1),
    (34, 'PASTEL DE TRES LECHES', 'PASTEL\n3 LECHES',  'PASTEL 3 LECHES',  5, 1, NULL, 65, 24,  'A', 0),
    (35, 'FLAN NAPOLITANO',       'FLAN',              'FLAN',             5, 1, NULL, 55, 24,  'A', 0),
    (36, 'CHURROS CON CAJETA',    'CHURROS',           'CHURROS',          5, 1, NULL, 60, 30,  'A', 0),
    (37, 'HELADO DE VAINILLA',    'HELADO\nVAINILLA',  'HELADO VAINILLA',  5, 1, NULL, 50, 40,  'A', 0),
    (38, 'PAY DE LIMON',          'PAY DE\nLIMON',     'PAY LIMON',        5, 1, NULL, 58, 16,  'A', 0),
    (39, 'SALSA DE LA CASA',      'SALSA DE\nLA CASA','SALSA CASA 250ML', 8, NULL, NULL, 120, 24, 'A', 0),
    (40, 'PAQUETE COMIDA CORRIDA', 'COMIDA\nCORRIDA',  'COMIDA CORRIDA',   6, 3, NULL, 185, 100, 'A', 1),
    (41, 'PLATILLO DEL DIA',      'PLATILLO\nDEL DIA', 'PLATILLO DEL DIA', 4, 1, NULL, 0,   100, 'A', 0);

INSERT INTO Producto (ID_Producto, Nombre_Completo, Nombre_Boton, Nombre_Cuenta, Existencia, Abierto,
                      Especial, Paquete, Estado, ID_Categoria, ID_Grupo_Impresoras, ID_Grupo_Modificadores)
SELECT id, nombre, boton, cuenta, existencia, CASE WHEN id = 41 THEN 1 ELSE 0 END, especial,
       CASE WHEN id = 40 THEN 1 ELSE 0 END, estado, cat, gpo_imp, gpo_mod
FROM demo_producto;

-- Prices on both menus: the terrace charges ten per cent more, rounded up to the half peso.
INSERT INTO PreciosXMenu (ID_Menu, ID_Producto, Precio)
SELECT 1, id, precio FROM demo_producto
UNION ALL
SELECT 2, id, ceil(precio * 1.10 * 2) / 2 FROM demo_producto;

-- Every product carries IVA in its price; soft drinks also carry IEPS.
INSERT INTO ImpuestosXProducto (ID_Tipo_Impuesto, ID_Producto, Incluir_en_precio)
SELECT 1, id, 1 FROM demo_producto
UNION ALL
SELECT 2, id, 1 FROM demo_producto WHERE id IN (1, 2);

-- Sub-menus (pages of buttons) ------------------------------------------------------------------------

INSERT INTO SubMenu (ID_SubMenu, Nombre_SubMenu, SubMenu_Fijo) VALUES
    (1, 'BEBIDAS', 1), (2, 'CAFETERIA', 0), (3, 'ENTRADAS Y SOPAS', 0),
    (4, 'PLATOS FUERTES', 0), (5, 'POSTRES', 0), (6, 'PAQUETES Y MAS', 0);
INSERT INTO SubMenuXMenu (ID_Menu, ID_SubMenu) VALUES
    (1, 1), (1, 2), (1, 3), (1, 4), (1, 5), (1, 6),
    (2, 1), (2, 3), (2, 4), (2, 5), (2, 6);
INSERT INTO ProductosXSubmenu (ID_Producto, ID_SubMenu, Orden)
SELECT id,
       CASE WHEN id <= 10 THEN 1 WHEN id <= 14 THEN 2 WHEN id <= 23 THEN 3
            WHEN id <= 33 THEN 4 WHEN id <= 38 THEN 5 ELSE 6 END,
       row_number() OVER (PARTITION BY CASE WHEN id <= 10 THEN 1 WHEN id <= 14 THEN 2 WHEN id <= 23 THEN 3
                                            WHEN id <= 33 THEN 4 WHEN id <= 38 THEN 5 ELSE 6 END ORDER BY id)
FROM demo_producto;

-- The package and its sections ----------------------------------------------------------------------

INSERT INTO Secciones_Paquete (Id_Seccion_Paquete, Nombre_Seccion, ID_Producto, Numero) VALUES
    (1, 'ENTRADA', 40, 1), (2, 'PLATO FUERTE', 40, 1), (3, 'BEBIDA', 40, 1), (4, 'POSTRE', 40, 1);
INSERT INTO ProductosXSeccion (ID_Seccion_Paquete, ID_Producto) VALUES
    (1, 19), (1, 20), (1, 21), (1, 22),
    (2, 26), (2, 27), (2, 28), (2, 29),
    (3, 4), (3, 5), (3, 6),
    (4, 35), (4, 37);

-- Commercial rules -----------------------------------------------------------------------------------

INSERT INTO Tipo_Pago (ID_Tipo_Pago, Nombre_Tipo_Pago, Clase, Abrir_gaveta) VALUES
    (1, 'EFECTIVO', 'E', 1), (2, 'TARJETA DE CREDITO', 'T', 0), (3, 'TARJETA DE DEBITO', 'D', 0),
    (4, 'CHEQUE', 'C', 1), (5, 'VALE DE DESPENSA', 'O', 0);

INSERT INTO Tipos_Anulacion (ID_Tipo_Anulacion, Nombre_Tipos_Anulacion, Regresa_Existencia) VALUES
    (1, 'ERROR DE CAPTURA', 1), (2, 'CLIENTE SE RETIRO', 0), (3, 'PLATILLO REGRESADO', 0);

INSERT INTO Mensajes (ID_Mensaje, Mensaje, Mensaje_Activo) VALUES
    (1, 'BIENVENIDOS A VALDEMORA', 1),
    (2, 'JUEVES DE CERVEZA: 2X1 EN CERVEZAS', 1),
    (3, 'CERRAMOS TEMPRANO EL 24 DE DICIEMBRE', 0);

INSERT INTO Tipo_Cortesia (ID_Tipo_Cortesia, Nombre_Tipo_Cortesia, Tipo_Cortesia, Cantidad_Cortesia,
                           Cantidad_Maxima, Sel_articulo, Fecha_Inicio_Cortesia, Fecha_Fin_Cortesia, Cortesia_Activa) VALUES
    (1, 'CORTESIA GERENCIA', 'P', 100, NULL, 1, '2020-01-01', '2035-12-31', 1),
    (2, 'DESCUENTO EMPLEADO', 'P', 20, 200, 0, '2020-01-01', '2035-12-31', 1),
    (3, 'POSTRE DE CUMPLEANOS', 'F', 65, 65, 1, '2020-01-01', NULL, 1);
INSERT INTO ProductoXTipo_Cortesia (ID_Tipo_Cortesia, ID_Producto) VALUES
    (3, 34), (3, 35), (3, 36), (3, 37), (3, 38),
    (2, 24), (2, 26), (2, 29), (2, 30);

INSERT INTO Grupo_Promocional (ID_Grupo_Promocional, Nombre_Gpo_Promocional) VALUES
    (1, 'CERVEZAS'), (2, 'POSTRES');
INSERT INTO Detalle_Gpo_Promocional (ID_Grupo_Promocional, ID_Producto) VALUES
    (1, 8), (1, 9), (2, 34), (2, 35), (2, 36), (2, 37), (2, 38);
INSERT INTO Grupo_Obsequios (ID_Grupo_Obsequio, Nombre_Gpo_Obsequio) VALUES
    (1, 'CERVEZA DE REGALO');
INSERT INTO Detalle_Gpo_Obsequios (ID_Grupo_Obsequio, ID_Producto) VALUES
    (1, 8);

INSERT INTO Promocion (ID_Promocion, Nombre_Promocion, Tipo_Promocion, CantMesa, Activo,
                       Fecha_Inicio_Promocion, Fecha_Fin_Promocion) VALUES
    (1, '2X1 EN CERVEZAS', 'M', NULL, 1, '2024-01-01', '2035-12-31'),
    (2, 'DESCUENTO EN POSTRES', 'P', 4, 1, '2024-01-01', '2035-12-31');
INSERT INTO Detalle_Promocion (ID_Detalle_Promocion, ID_Promocion, CantMinima, CantMaxima, CantObsequios,
                               Descuento, ID_Grupo_Promocional, ID_Grupo_Obsequios) VALUES
    (1, 1, 2, NULL, 1, NULL, 1, 1),
    (2, 2, 1, 4, NULL, 10.00, 2, NULL);

-- Staff and access -----------------------------------------------------------------------------------

INSERT INTO Departamentos (ID_Departamento, Nombre, Descripcion, Activo) VALUES
    (1, 'COCINA', 'Cocina caliente y fría', 1),
    (2, 'SERVICIO', 'Meseros y capitanes', 1),
    (3, 'CAJA', 'Caja y cobranza', 1),
    (4, 'ADMINISTRACION', 'Gerencia y oficina', 1),
    (5, 'LIMPIEZA', 'Ya no se usa: servicio externo', 0);

INSERT INTO Grupo_Trabajo (ID_Grupo_Trabajo, Nombre_Grupo_Trabajo, Descripcion_Grupo_Trabajo, Activo) VALUES
    (1, 'ADMINISTRADORES', 'Acceso completo al sistema', 1),
    (2, 'GERENTES', 'Catálogos y reportes', 1),
    (3, 'MESEROS', 'Consulta de ventas y mensajes', 1),
    (4, 'CAJEROS', 'Reportes de pagos', 1);

INSERT INTO PermisosXGrupo_Trabajo (ID_Grupo_Trabajo, ID_Permiso)
SELECT 1, ID_Permiso FROM Permisos
UNION ALL
SELECT 2, ID_Permiso FROM Permisos
 WHERE Nombre_Permiso IN ('OPERACION', 'TIPOSDEPAGO', 'TIPOSDEANULACION', 'CATEGORIAS', 'GRUPOSMODIFICADORES',
                          'MENU', 'SUBMENU', 'GPOOBSEQUIOS', 'CORTESIAS', 'MODIFICADORES', 'PAQUETES',
                          'REPORTES', 'REPPAGOS', 'REPANULACION', 'REPPMIX', 'REPVENTAS', 'REPESPECIALES',
                          'REPARTICULOSXEMPL', 'REPLISTADEPRECIOS', 'MENSAJES')
UNION ALL
SELECT 3, ID_Permiso FROM Permisos WHERE Nombre_Permiso IN ('REPORTES', 'REPVENTAS', 'MENSAJES')
UNION ALL
SELECT 4, ID_Permiso FROM Permisos WHERE Nombre_Permiso IN ('REPORTES', 'REPPAGOS', 'REPVENTAS');

INSERT INTO Empleado (Id_Empleado, Usuario, Nombre_Empleado, Apellido_Paterno, Apellido_Materno, Calle_Numero,
                      Colonia, Ciudad, Estado, C_P, RFC, S_S, Estado_Empleado, Contraseña, Tarjeta_magnetica,
                      Admin_Usuarios, Intentos, Num_Tarjeta, Id_Terminal) VALUES
    (1, 'admin', 'LUCIA', 'ARREDONDO', 'VELASCO', 'CALLE OLMO 12', 'COL. JARDINES', 'QUERETARO', 'QUERETARO',
     '76030', 'AEVL850214KT2', '12038501234', 'A', NULL, 0, 1, 0, '', 0),
    (2, 'mesero', 'TOMAS', 'QUIROGA', 'IBARRA', 'PRIV. DEL CEDRO 5', 'COL. EL PRADO', 'QUERETARO', 'QUERETARO',
     '76040', 'QUIT920707HJ1', '12039205678', 'A', NULL, 0, 0, 0, '', 0),
    (3, 'mgarcilaso', 'MARISOL', 'GARCILASO', 'PEÑA', 'AV. ZARAGOZA 300', 'CENTRO', 'QUERETARO', 'QUERETARO',
     '76000', 'GAPM880930LM5', '12038809012', 'A', NULL, 0, 0, 0, '', 0),
    (4, 'rvaldivia', 'RAMIRO', 'VALDIVIA', 'OCHOA', 'CALLE NOGAL 41', 'COL. LA CAÑADA', 'EL MARQUES', 'QUERETARO',
     '76240', 'VAOR790118PQ3', '12037903456', 'A', NULL, 0, 0, 0, '', 0),
    (5, 'ecampuzano', 'ELENA', 'CAMPUZANO', 'ROBLES', 'CALLE ENCINO 8', 'COL. LOS ARCOS', 'QUERETARO', 'QUERETARO',
     '76048', 'CARE950403RS8', '12039507890', 'A', NULL, 0, 0, 0, '', 0),
    (6, 'jbustillos', 'JULIAN', 'BUSTILLOS', 'NAVA', 'AND. LAUREL 17', 'COL. EL PRADO', 'QUERETARO', 'QUERETARO',
     '76040', 'BUNJ970622TU4', '12039702345', 'S', NULL, 0, 0, 5, '', 0),
    (7, 'pmendivil', 'PAULA', 'MENDIVIL', 'SOTO', 'CALLE PINO 3', 'CENTRO', 'QUERETARO', 'QUERETARO',
     '76000', 'MESP900311VW6', '12039006789', 'N', NULL, 0, 0, 0, '', 0);

INSERT INTO EmpleadosXGrupo (ID_Empleado, ID_Grupo_Trabajo) VALUES
    (1, 1), (2, 3), (3, 2), (5, 4), (6, 3), (7, 3);

INSERT INTO CostosXEmpleado (ID_Empleado, ID_Departamento, Costo_Hora) VALUES
    (1, 4, 120), (2, 2, 55), (3, 4, 95), (3, 2, 80), (4, 1, 70), (5, 3, 60), (6, 2, 55), (7, 2, 50);

-- Employee administration ---------------------------------------------------------------------------
-- A personnel clerk keeps the employees without being a user administrator: the employees window
-- hides the user administrators from her, and she grants neither user administration nor the
-- ADMINISTRADORES group.

INSERT INTO Grupo_Trabajo (ID_Grupo_Trabajo, Nombre_Grupo_Trabajo, Descripcion_Grupo_Trabajo, Activo) VALUES
    (5, 'PERSONAL', 'Altas, bajas y contraseñas de empleados', 1);

INSERT INTO PermisosXGrupo_Trabajo (ID_Grupo_Trabajo, ID_Permiso)
SELECT 5, ID_Permiso FROM Permisos WHERE Nombre_Permiso IN ('ADMIN', 'EMPLEADOS', 'REPORTES');

INSERT INTO Empleado (Id_Empleado, Usuario, Nombre_Empleado, Apellido_Paterno, Apellido_Materno, Calle_Numero,
                      Colonia, Ciudad, Estado, C_P, RFC, S_S, Estado_Empleado, Contraseña, Tarjeta_magnetica,
                      Admin_Usuarios, Intentos, Num_Tarjeta, Id_Terminal) VALUES
    (8, 'personal', 'NORA', 'ESQUIVEL', 'LUNA', 'CALLE FRESNO 22', 'COL. JARDINES', 'QUERETARO', 'QUERETARO',
     '76030', 'EULN870512AB3', '12038704321', 'A', NULL, 0, 0, 0, '', 0);

INSERT INTO EmpleadosXGrupo (ID_Empleado, ID_Grupo_Trabajo) VALUES (8, 5);

INSERT INTO CostosXEmpleado (ID_Empleado, ID_Departamento, Costo_Hora) VALUES (8, 4, 85.5);

-- Sales of the last three days ---------------------------------------------------------------------------
-- Eight orders a day, alternating between the two terminals; every third order is split into two
-- bills. Sold-line numbers are the terminal's id followed by its running number. A few lines are
-- cancelled, some carry a modifier, a preparation mode, a promotion or a courtesy; every closed bill
-- is paid; the last order of the last day is still open. One order sells the package with a choice
-- from each section.
-- As the terminals record a sale (and the reports read it), a line's price is without its taxes,
-- which are rows of ImpuestosXCuenta on top of it, and a modifier's price holds its tax. A bill's
-- total, and its payment, is the sum of its lines not cancelled: price, taxes and modifiers, less
-- courtesies. The bill tickets show the taxes on top of the prices (function 16).

UPDATE Funciones SET Estado = 1 WHERE Id_Funcion = 16;

-- A product's taxes, each as its part of a menu price that holds them all.
CREATE FUNCTION pg_temp.demo_partes_impuesto(prod integer) RETURNS TABLE (tipo integer, parte numeric)
LANGUAGE sql STABLE AS $$
    SELECT i.ID_Tipo_Impuesto, p.Porcentaje / (1 + SUM(p.Porcentaje) OVER ())
      FROM ImpuestosXProducto i JOIN PorcentajeXTipo_Impuesto p ON p.ID_Tipo_Impuesto = i.ID_Tipo_Impuesto
     WHERE i.ID_Producto = prod AND p.Fecha_Fin_Impuesto IS NULL
$$;
-- A line's price: the menu price less the taxes it holds.
CREATE FUNCTION pg_temp.demo_sin_impuestos(prod integer, precio numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT precio - COALESCE(SUM(round(precio * t.parte, 4)), 0) FROM pg_temp.demo_partes_impuesto(prod) t
$$;
-- Records the taxes held in what is charged for a line (none for a line given away) on top of the
-- line, and returns their sum.
CREATE FUNCTION pg_temp.demo_impuestos(pxc bigint, prod integer, cobrado numeric) RETURNS numeric
LANGUAGE sql AS $$
    INSERT INTO ImpuestosXCuenta (ID_ProductosXCuenta, ID_Tipo_Impuesto, Monto_ImpuestosXCuenta)
    SELECT pxc, t.tipo, round(cobrado * t.parte, 4) FROM pg_temp.demo_partes_impuesto(prod) t
     WHERE round(cobrado * t.parte, 4) <> 0;
    SELECT COALESCE(SUM(round(cobrado * t.parte, 4)), 0) FROM pg_temp.demo_partes_impuesto(prod) t
$$;
-- The beer promotion (2X1 EN CERVEZAS) sells a beer with a second one of its gift group, the
-- light beer (8), at nothing: a line of the bill under the promotion whose price, taxes and charge
-- are 0 and whose original price is the menu price less its taxes (what the promotion took off).
CREATE FUNCTION pg_temp.demo_obsequio(pxc bigint, comanda integer, cuenta integer, menu integer) RETURNS void
LANGUAGE sql AS $$
    INSERT INTO ProductosXCuenta (ID_ProductosXCuenta, ID_Comanda, Num_Cuenta, ID_Producto, Preparado,
                                  Precio_Venta, Precio_Original, ID_Promocion, Control)
    SELECT pxc, comanda, cuenta, 8, 1, 0, pg_temp.demo_sin_impuestos(8, m.Precio), 1, 1
      FROM PreciosXMenu m WHERE m.ID_Menu = menu AND m.ID_Producto = 8
$$;

DO $$
DECLARE
    d          integer;
    k          integer;
    b          integer;
    j          integer;
    n_bills    integer;
    n_items    integer;
    work_day   date;
    opened     timestamp;
    term       integer;
    menu_id    integer;
    waiter     integer;
    comanda    integer := 0;
    pago       integer := 0;
    folio      integer[] := ARRAY[0, 0];     -- running sold-line number per terminal
    pxc        bigint;
    prod       integer;
    price      numeric(19,4);
    net        numeric(19,4);
    charged    numeric(19,4);
    taxed      numeric(19,4);
    total      numeric(19,4);
    modif      record;
    cancelled  boolean;
    promo      boolean;
    last_order boolean;
    pkg        integer[];
BEGIN
    FOR d IN REVERSE 3..1 LOOP
        work_day := CURRENT_DATE - d;
        FOR k IN 1..8 LOOP
            comanda := comanda + 1;
            term := 1 + (k % 2);
            menu_id := term;
            waiter := CASE WHEN k % 3 = 0 THEN 3 WHEN k % 2 = 0 THEN 6 ELSE 2 END;
            opened := work_day + time '08:10' + (k * 95) * interval '1 minute';
            last_order := (d = 1 AND k = 8);
            INSERT INTO Comanda (ID_Comanda, ID_Empleado, Num_Mesa, Abierta, Fecha_Apertura, Fecha_Cierre,
                                 Tipo, Fecha_Trabajo, Control, CantHuespedes)
            VALUES (comanda, waiter, 1 + (k * 7 + d) % 20, CASE WHEN last_order THEN 1 ELSE 0 END, opened,
                    CASE WHEN last_order THEN NULL ELSE opened + interval '55 minutes' END,
                    'M', to_char(work_day, 'DDMMYYYY'), 1, 1 + (k + d) % 4);

            n_bills := CASE WHEN k % 3 = 0 THEN 2 ELSE 1 END;
            FOR b IN 1..n_bills LOOP
                total := 0;
                n_items := 2 + (k + b + d) % 3;
                FOR j IN 1..n_items LOOP
                    prod := 1 + ((k * 13 + j * 7 + b * 3 + d * 5) % 39);
                    SELECT Precio INTO price FROM PreciosXMenu WHERE ID_Menu = menu_id AND ID_Producto = prod;
                    folio[term] := folio[term] + 1;
                    pxc := (term::text || folio[term]::text)::bigint;
                    cancelled := (k + j + d) % 11 = 0;
                    -- The menu price holds the product's taxes: the line's price is the menu price less
                    -- them. Now and then the manager gives the line away: nothing is charged for it.
                    net := pg_temp.demo_sin_impuestos(prod, price);
                    charged := CASE WHEN NOT cancelled AND (k * j + d) % 9 = 0 THEN 0 ELSE price END;
                    -- A beer sold and charged comes with its second one of the promotion.
                    promo := prod IN (8, 9) AND NOT cancelled AND charged = price;
                    INSERT INTO ProductosXCuenta (ID_ProductosXCuenta, ID_Comanda, Num_Cuenta, ID_Producto, Comentario,
                                                  Preparado, Precio_Venta, Precio_Original, ID_Tipo_Anulacion,
                                                  ID_Modo_Preparacion, ID_Promocion, ID_Paquete, Empleado_Anulacion,
                                                  Hora_Anulacion, Control)
                    VALUES (pxc, comanda, b, prod,
                            CASE WHEN j = 2 AND k % 4 = 1 THEN 'SIN SAL, POR FAVOR' END,
                            1, net, net,
                            CASE WHEN cancelled THEN 1 + k % 3 END,
                            CASE WHEN prod BETWEEN 24 AND 33 AND k % 4 = 0 THEN 1 END,
                            CASE WHEN promo THEN 1 END,
                            NULL,
                            CASE WHEN cancelled THEN 3 END,
                            CASE WHEN cancelled THEN opened + interval '12 minutes' END,
                            1);
                    taxed := pg_temp.demo_impuestos(pxc, prod, charged);
                    IF NOT cancelled THEN
                        -- The line, its taxes and its modifier, less its courtesy, add up to what is charged.
                        total := total + charged;
                        -- A modifier of the product's group on every other line.
                        IF (k + j) % 2 = 0 THEN
                            SELECT t.ID_Tipo_Modificador, t.Precio_Tipo_Modificador INTO modif
                              FROM Producto p
                              JOIN TiposXGrupo_Modificadores x ON x.ID_Grupo_Modificadores = p.ID_Grupo_Modificadores
                              JOIN Tipo_Modificador t ON t.ID_Tipo_Modificador = x.ID_Tipo_Modificador
                             WHERE p.ID_Producto = prod AND t.Estado_Modificador = 'A'
                             ORDER BY t.Precio_Tipo_Modificador DESC, t.ID_Tipo_Modificador LIMIT 1;
                            IF FOUND THEN
                                INSERT INTO Modificador (ID_ProductosXCuenta, ID_Tipo_Modificador, Precio_Modificador,
                                                         Impuesto_Modificador)
                                VALUES (pxc, modif.ID_Tipo_Modificador, modif.Precio_Tipo_Modificador,
                                        round(modif.Precio_Tipo_Modificador * 0.16 / 1.16, 4));
                                total := total + modif.Precio_Tipo_Modificador;
                            END IF;
                        END IF;
                        IF charged <> price THEN
                            INSERT INTO Cortesia (ID_ProductosXCuenta, ID_Tipo_Cortesia, Monto)
                            VALUES (pxc, 1, net - (charged - taxed));
                        END IF;
                        IF promo THEN
                            folio[term] := folio[term] + 1;
                            PERFORM pg_temp.demo_obsequio((term::text || folio[term]::text)::bigint, comanda, b, menu_id);
                        END IF;
                    END IF;
                END LOOP;

                -- The package with one product of each section, on the first bill of the third order.
                IF k = 3 AND b = 1 THEN
                    SELECT Precio INTO price FROM PreciosXMenu WHERE ID_Menu = menu_id AND ID_Producto = 40;
                    folio[term] := folio[term] + 1;
                    pxc := (term::text || folio[term]::text)::bigint;
                    net := pg_temp.demo_sin_impuestos(40, price);
                    INSERT INTO ProductosXCuenta (ID_ProductosXCuenta, ID_Comanda, Num_Cuenta, ID_Producto, Preparado,
                                                  Precio_Venta, Precio_Original, Control)
                    VALUES (pxc, comanda, b, 40, 1, net, net, 1);
                    PERFORM pg_temp.demo_impuestos(pxc, 40, price);
                    total := total + price;
                    pkg := ARRAY[19 + d, 26 + d, 3 + d, CASE WHEN d = 2 THEN 37 ELSE 35 END];
                    FOREACH prod IN ARRAY pkg LOOP
                        folio[term] := folio[term] + 1;
                        INSERT INTO ProductosXCuenta (ID_ProductosXCuenta, ID_Comanda, Num_Cuenta, ID_Producto, Preparado,
                                                      Precio_Venta, Precio_Original, ID_Paquete, Control)
                        VALUES ((term::text || folio[term]::text)::bigint, comanda, b, prod, 1, 0, 0, 40, 1);
                    END LOOP;
                END IF;

                INSERT INTO Cuenta (ID_Comanda, Num_Cuenta, Pagada, Num_Impresiones, Total, Control)
                VALUES (comanda, b, CASE WHEN last_order THEN 0 ELSE 1 END, CASE WHEN last_order THEN 0 ELSE 1 END,
                        total, 1);
                IF NOT last_order THEN
                    pago := pago + 1;
                    INSERT INTO Pago (ID_Pago, ID_comanda, Num_Cuenta, ID_Tipo_Pago, Monto_Pago, Propina, Referencia, Control)
                    VALUES (pago, comanda, b, 1 + (k + b + d) % 3, total,
                            CASE WHEN (k + b + d) % 3 = 0 THEN 0 ELSE round(total * 0.10, 2) END,
                            CASE WHEN (k + b + d) % 3 = 0 THEN NULL ELSE 'AUT' || lpad((comanda * 7919 % 1000000)::text, 6, '0') END,
                            1);
                END IF;
            END LOOP;
        END LOOP;

        -- Clock-in entries of the day: eight hours each, booked to the employee's first department.
        INSERT INTO HorasXEmpleado (Id_Empleado, ID_Departamento, Fecha_Trabajo, Hora_Inicio, Hora_Final, Minutos, Costo)
        SELECT c.ID_Empleado, c.ID_Departamento, to_char(work_day, 'DDMMYYYY'),
               work_day + CASE WHEN c.ID_Empleado % 2 = 0 THEN time '07:30' ELSE time '14:00' END,
               work_day + CASE WHEN c.ID_Empleado % 2 = 0 THEN time '15:30' ELSE time '22:00' END,
               480, c.Costo_Hora * 8
          FROM CostosXEmpleado c
         WHERE c.ID_Empleado IN (1, 2, 4, 5, 6)
           AND c.ID_Departamento = (SELECT MIN(ID_Departamento) FROM CostosXEmpleado x WHERE x.ID_Empleado = c.ID_Empleado)
         ORDER BY c.ID_Empleado;
    END LOOP;
END
$$;

-- Today: the waiter has clocked in and not yet out.
INSERT INTO HorasXEmpleado (Id_Empleado, ID_Departamento, Fecha_Trabajo, Hora_Inicio, Hora_Final, Minutos, Costo)
VALUES (2, 2, to_char(CURRENT_DATE, 'DDMMYYYY'), CURRENT_DATE + time '07:30', NULL, NULL, NULL);

-- Two kitchen tickets still waiting in the print queue.
INSERT INTO ColaImpresion (ID_ColaImpresion, ID_Impresora, ID_Comanda, Fecha, Impreso) VALUES
    (1, 1, 24, CURRENT_DATE - 1 + time '20:50', 0),
    (2, 2, 24, CURRENT_DATE - 1 + time '20:51', 0);
INSERT INTO Detallecolaimpresion (ID_ColaImpresion, Renglon, Texto) VALUES
    (1, 1, 'MESA 17  COMANDA 24'), (1, 2, '1 TACOS AL PASTOR'), (1, 3, '1 ENCHILADAS SUIZAS'),
    (2, 1, 'MESA 17  COMANDA 24'), (2, 2, '2 LIMONADA');

-- Site configuration: a second company to choose on the parameter sheet, and a terrace printer
-- under repair whose tickets go to the bar printer.
INSERT INTO Empresas (CveEmpresa, NombreCorto, RazonSocial, Calle, Colonia, delmunicipio, Estado, CP,
                      Telefono1, RFC, FechaActivacion, ActivacionProgramada) VALUES
    (2, 'VALDEMORA NORTE', 'SERVICIOS GASTRONOMICOS DEL NORTE SA DE CV', 'BLVD. DE LAS ARBOLEDAS 1020',
     'COL. ARBOLEDAS', 'QUERETARO', 'QUERETARO, QRO.', '76140', '13579', 'SGN050707KL2', NULL, 1);
INSERT INTO Impresora (ID_Impresora, Nombre_Impresora, Puerto, Modo, ID_Terminal, Redirigido,
                       Estado_Impresora, EsDeCheques, Id_Impresora_Respaldo, Comentario) VALUES
    (4, 'POSTRES', 'COM3', 'C', 2, 2, 'R', 0, 2, 'En reparación: sus comandas salen por la barra');

-- Folios continue after the demo sales.
UPDATE Parametros SET Valor_Num = (SELECT COALESCE(MAX(ID_Comanda), 0) + 1 FROM Comanda) WHERE ID_Parametro = 'FOLIOCOMANDA';
UPDATE Parametros SET Valor_Num = (SELECT COALESCE(MAX(ID_Pago), 0) + 1 FROM Pago) WHERE ID_Parametro = 'FOLIOPAGO';

-- Rows above were given their keys: move every identity column past the highest key.
DO $$
DECLARE
    c record;
BEGIN
    FOR c IN SELECT table_name, column_name FROM information_schema.columns
              WHERE table_schema = current_schema() AND is_identity = 'YES' LOOP
        EXECUTE format('SELECT setval(pg_get_serial_sequence(%L, %L), COALESCE((SELECT MAX(%I) FROM %I), 0) + 1, false)',
                       c.table_name, c.column_name, c.column_name, c.table_name);
    END LOOP;
END
$$;

DROP TABLE demo_producto;


-- Sales reports: seven more days of sales --------------------------------------------------------------
-- The ten to four days before the load: eight orders a day spread over every part of the day, the
-- last two opened at and after midnight (still the day before's work date; the night's part runs
-- past midnight), with specials, the beer promotion, courtesies, a voided soft drink (two taxes)
-- a day, modifiers, every payment type and tips. Sold-line numbers go on from 5000 per terminal.


DO $$
DECLARE
    d          integer;
    k          integer;
    b          integer;
    j          integer;
    n_bills    integer;
    work_day   date;
    opened     timestamp;
    term       integer;
    comanda    integer;
    pago       integer;
    folio      integer[] := ARRAY[5000, 5000];
    pxc        bigint;
    prod       integer;
    price      numeric(19,4);
    net        numeric(19,4);
    charged    numeric(19,4);
    taxed      numeric(19,4);
    total      numeric(19,4);
    modif      record;
    cancelled  boolean;
    promo      boolean;
    cortesia   numeric(19,4);
    -- Opening times: breakfast, breakfast, lunch, lunch, dinner, dinner, midnight, after midnight.
    times      interval[] := ARRAY[interval '07:40', interval '10:05', interval '13:20', interval '16:10',
                                   interval '19:30', interval '22:15', interval '24:00', interval '24:45'];
    -- Products sold in turn: specials (26, 33), beers under the promotion (8), soft drinks with two
    -- taxes (1, 2), desserts for birthdays (34 to 38) and the rest of the menu.
    products   integer[] := ARRAY[26, 8, 1, 24, 33, 34, 15, 2, 29, 20, 11, 35, 30, 8, 27, 12, 36, 31, 3, 16];
    turn       integer := 0;
BEGIN
    SELECT COALESCE(MAX(ID_Comanda), 0) INTO comanda FROM Comanda;
    SELECT COALESCE(MAX(ID_Pago), 0) INTO pago FROM Pago;
    FOR d IN REVERSE 10..4 LOOP
        work_day := CURRENT_DATE - d;
        FOR k IN 1..8 LOOP
            comanda := comanda + 1;
            term := 1 + (k % 2);
            opened := work_day + times[k] + ((d * 7 + k) % 10) * interval '1 minute';
            INSERT INTO Comanda (ID_Comanda, ID_Empleado, Num_Mesa, Abierta, Fecha_Apertura, Fecha_Cierre,
                                 Tipo, Fecha_Trabajo, Control, CantHuespedes)
            VALUES (comanda, CASE WHEN k % 2 = 0 THEN 6 ELSE 2 END, 1 + (k * 5 + d) % 20, 0, opened,
                    opened + interval '50 minutes', 'M', to_char(work_day, 'DDMMYYYY'), 1, 1 + (k + d) % 4);
            n_bills := CASE WHEN k % 3 = 0 THEN 2 ELSE 1 END;
            FOR b IN 1..n_bills LOOP
                total := 0;
                FOR j IN 1..(2 + (k + b + d) % 3) LOOP
                    turn := turn + 1;
                    prod := products[1 + turn % array_length(products, 1)];
                    SELECT Precio INTO price FROM PreciosXMenu WHERE ID_Menu = term AND ID_Producto = prod;
                    folio[term] := folio[term] + 1;
                    pxc := (term::text || folio[term]::text)::bigint;
                    cancelled := k = 3 AND b = 1 AND j = 1;   -- once a day
                    IF cancelled THEN
                        prod := 1 + d % 2;
                        SELECT Precio INTO price FROM PreciosXMenu WHERE ID_Menu = term AND ID_Producto = prod;
                    END IF;
                    -- The menu price holds the product's taxes: the line's price is the menu price less
                    -- them. A birthday dessert is on the house; the staff pay a main course 20% less.
                    net := pg_temp.demo_sin_impuestos(prod, price);
                    cortesia := CASE WHEN cancelled THEN NULL
                                     WHEN prod BETWEEN 34 AND 38 AND k % 2 = 1 THEN price
                                     WHEN prod IN (24, 26, 29, 30) AND k = 5 THEN round(price * 0.20, 2) END;
                    charged := price - COALESCE(cortesia, 0);
                    -- A beer sold and charged comes with its second one of the promotion.
                    promo := prod IN (8, 9) AND NOT cancelled AND cortesia IS NULL;
                    INSERT INTO ProductosXCuenta (ID_ProductosXCuenta, ID_Comanda, Num_Cuenta, ID_Producto, Preparado,
                                                  Precio_Venta, Precio_Original, ID_Tipo_Anulacion, ID_Promocion,
                                                  Empleado_Anulacion, Hora_Anulacion, Control)
                    VALUES (pxc, comanda, b, prod, 1, net, net,
                            CASE WHEN cancelled THEN 1 END, CASE WHEN promo THEN 1 END,
                            CASE WHEN cancelled THEN 3 END, CASE WHEN cancelled THEN opened + interval '5 minutes' END, 1);
                    taxed := pg_temp.demo_impuestos(pxc, prod, charged);
                    CONTINUE WHEN cancelled;
                    -- The line, its taxes and its modifier, less its courtesy, add up to what is charged.
                    total := total + charged;
                    IF turn % 3 = 0 THEN
                        SELECT t.ID_Tipo_Modificador, t.Precio_Tipo_Modificador INTO modif
                          FROM Producto p
                          JOIN TiposXGrupo_Modificadores x ON x.ID_Grupo_Modificadores = p.ID_Grupo_Modificadores
                          JOIN Tipo_Modificador t ON t.ID_Tipo_Modificador = x.ID_Tipo_Modificador
                         WHERE p.ID_Producto = prod AND t.Estado_Modificador = 'A'
                         ORDER BY t.Precio_Tipo_Modificador DESC, t.ID_Tipo_Modificador LIMIT 1;
                        IF FOUND THEN
                            INSERT INTO Modificador (ID_ProductosXCuenta, ID_Tipo_Modificador, Precio_Modificador,
                                                     Impuesto_Modificador)
                            VALUES (pxc, modif.ID_Tipo_Modificador, modif.Precio_Tipo_Modificador,
                                    round(modif.Precio_Tipo_Modificador * 0.16 / 1.16, 4));
                            total := total + modif.Precio_Tipo_Modificador;
                        END IF;
                    END IF;
                    IF cortesia IS NOT NULL THEN
                        INSERT INTO Cortesia (ID_ProductosXCuenta, ID_Tipo_Cortesia, Monto)
                        VALUES (pxc, CASE WHEN prod BETWEEN 34 AND 38 THEN 3 ELSE 2 END, net - (charged - taxed));
                    END IF;
                    IF promo THEN
                        folio[term] := folio[term] + 1;
                        PERFORM pg_temp.demo_obsequio((term::text || folio[term]::text)::bigint, comanda, b, term);
                    END IF;
                END LOOP;
                INSERT INTO Cuenta (ID_Comanda, Num_Cuenta, Pagada, Num_Impresiones, Total, Control)
                VALUES (comanda, b, 1, 1, total, 1);
                pago := pago + 1;
                INSERT INTO Pago (ID_Pago, ID_comanda, Num_Cuenta, ID_Tipo_Pago, Monto_Pago, Propina, Referencia, Control)
                VALUES (pago, comanda, b, 1 + (k + b + d) % 5, total,
                        CASE WHEN (k + d) % 4 = 0 THEN NULL ELSE round(total * 0.10, 2) END,
                        CASE WHEN (k + b + d) % 5 IN (1, 2) THEN 'AUT' || lpad((comanda * 7919 % 1000000)::text, 6, '0') END,
                        1);
            END LOOP;
        END LOOP;
    END LOOP;
END
$$;

UPDATE Parametros SET Valor_Num = (SELECT MAX(ID_Comanda) + 1 FROM Comanda) WHERE ID_Parametro = 'FOLIOCOMANDA';
UPDATE Parametros SET Valor_Num = (SELECT MAX(ID_Pago) + 1 FROM Pago) WHERE ID_Parametro = 'FOLIOPAGO';


-- Labour reports: clock-in entries of the seven days of sales before the last three ------------------
-- The waiter works a split shift (two entries a day), the second waiter, the cook and the cashier
-- a full shift, the manager books her morning to ADMINISTRACION and her evening to SERVICIO, and
-- that evening ends after midnight on the day's work date; the administrator works the office
-- hours. Minutes come from the times, the cost from the employee's cost per hour in the
-- department.
INSERT INTO HorasXEmpleado (Id_Empleado, ID_Departamento, Fecha_Trabajo, Hora_Inicio, Hora_Final, Minutos, Costo)
SELECT s.empleado, s.departamento, to_char(CURRENT_DATE - d, 'DDMMYYYY'),
       CURRENT_DATE - d + s.entrada, CURRENT_DATE - d + s.salida,
       EXTRACT(EPOCH FROM s.salida - s.entrada)::integer / 60,
       round(c.Costo_Hora * EXTRACT(EPOCH FROM s.salida - s.entrada) / 3600, 2)
  FROM generate_series(4, 10) AS d
 CROSS JOIN (VALUES (2, 2, interval '07:30', interval '11:30'), (2, 2, interval '17:00', interval '21:15'),
                    (6, 2, interval '11:00', interval '19:00'), (4, 1, interval '09:00', interval '17:30'),
                    (5, 3, interval '12:00', interval '20:00'), (3, 4, interval '08:00', interval '12:00'),
                    (3, 2, interval '18:00', interval '24:45'), (1, 4, interval '09:00', interval '15:00'))
       AS s(empleado, departamento, entrada, salida)
  JOIN CostosXEmpleado c ON c.ID_Empleado = s.empleado AND c.ID_Departamento = s.departamento
 ORDER BY d DESC, s.empleado, s.entrada;

-- Control reports: courtesy authorisations and card customers ------------------------------------------
-- The manager who authorised each courtesy of the demo days with a comment (every fourth courtesy
-- has no authorisation recorded), and four customers with a card of the house, three of them gold
-- card (kind 2), each charged with some of the demo's paid bills.


INSERT INTO Cortesia_Autorizacion (ID_ProductosXCuenta, ID_Tipo_Cortesia, ID_Gerente, Comentario)
SELECT c.ID_ProductosXCuenta, c.ID_Tipo_Cortesia, CASE WHEN c.n % 2 = 0 THEN 3 ELSE 1 END,
       CASE c.ID_Tipo_Cortesia WHEN 1 THEN 'CLIENTE FRECUENTE' WHEN 2 THEN 'CONSUMO DE PERSONAL'
                               ELSE 'CUMPLEAÑOS DEL CLIENTE' END
  FROM (SELECT ID_ProductosXCuenta, ID_Tipo_Cortesia,
               row_number() OVER (ORDER BY ID_ProductosXCuenta, ID_Tipo_Cortesia) AS n
          FROM Cortesia) c
 WHERE c.n % 4 <> 0;

INSERT INTO Cliente (CveCliente, NombreCliente, IdTipoCliente) VALUES
    (1, 'ALBERTO SANDOVAL RIVAS', 2), (2, 'CONSTRUCTORA EL ROBLE', 2), (3, 'HILDA MONTES DE OCA', 2),
    (4, 'CLUB DEPORTIVO JURIQUILLA', 1);

INSERT INTO ClienteXCuenta (ID_Comanda, Num_Cuenta, CveCliente, ID_Gerente)
SELECT cu.ID_Comanda, cu.Num_Cuenta, 1 + cu.n / 4 % 4, CASE WHEN cu.n % 3 = 0 THEN 1 ELSE 3 END
  FROM (SELECT ID_Comanda, Num_Cuenta, row_number() OVER (ORDER BY ID_Comanda, Num_Cuenta) AS n
          FROM Cuenta WHERE Pagada = 1) cu
 WHERE cu.n % 4 = 0;


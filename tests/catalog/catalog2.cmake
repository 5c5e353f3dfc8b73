# test_catalog2: the tests of products, sub-menus and packages, with the shared helpers.
file(GLOB C2_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_c2_*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/test_c2_*.h)
kavro_add_test(test_catalog2 SOURCES ${C2_TESTS} ${HELPERS} LIBS kavro_catalog)

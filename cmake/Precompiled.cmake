# Shared precompiled headers and a faster linker: every CI run builds from an empty compiler
# cache, and most of its time went to parsing the same Qt and GoogleTest headers in every file
# and linking the test programs.
#
# Three host targets precompile the headers once; every other target reuses the host that
# matches what it links: the compiler takes a precompiled header only when the macros its
# headers look at are defined the same way (Qt's QT_*_LIB among them), so libraries of Core
# alone, libraries and programs of Widgets, and the test programs have hosts of their own.
# A target may set MARAVEL_NO_PCH to opt out.
option(MARAVEL_PCH "Share precompiled Qt and GoogleTest headers between targets" ON)

set(_maravel_pch_core
  <QString> <QStringList> <QByteArray> <QVariant> <QObject> <QDate> <QDateTime> <QFile>
  <QFileInfo> <QDir> <QHash> <QMap> <QList> <QPointer> <QRegularExpression> <QLocale> <QTimer>
  <QSaveFile> <QTextStream> <QtGlobal>
  <algorithm> <array> <cmath> <cstdint> <functional> <map> <memory> <optional> <string>
  <utility> <vector>)
set(_maravel_pch_widgets ${_maravel_pch_core}
  <QWidget> <QDialog> <QApplication> <QPushButton> <QLabel> <QLineEdit> <QComboBox> <QCheckBox>
  <QRadioButton> <QGroupBox> <QVBoxLayout> <QHBoxLayout> <QGridLayout> <QMenu> <QAction>
  <QHeaderView> <QScrollBar> <QKeyEvent> <QCloseEvent> <QMouseEvent> <QPainter> <QColor>
  <QFontMetrics> <QCursor>)
set(MARAVEL_PCH_TEST_HEADERS ${_maravel_pch_widgets}
  <gtest/gtest.h> <gmock/gmock.h> <QTest> <QTemporaryDir> <QSignalSpy>)

if(MARAVEL_PCH)
  # ccache's preprocessed mode sees the precompiled header only through this option.
  if(CCACHE_PROGRAM AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-fpch-preprocess)
  endif()
  # clang stamps its precompiled headers with the time they were made, which ccache refuses.
  if(CCACHE_PROGRAM AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
  endif()
  set(_pch_dir ${CMAKE_BINARY_DIR}/pch)
  # Written only when their text changes (file(CONFIGURE) leaves an equal file alone): a new
  # time stamp at every configure rebuilt the hosts, and run.sh configures at every start.
  file(CONFIGURE OUTPUT ${_pch_dir}/pch_host_lib.cpp
       CONTENT "// Host of the libraries' precompiled headers.\n")
  file(CONFIGURE OUTPUT ${_pch_dir}/pch_host_test.cpp
       CONTENT "// Host of the test programs' precompiled headers.\nint main() { return 0; }\n")

  add_library(maravel_pch_core STATIC ${_pch_dir}/pch_host_lib.cpp)
  target_link_libraries(maravel_pch_core PUBLIC Qt6::Core)
  target_precompile_headers(maravel_pch_core PRIVATE ${_maravel_pch_core})

  add_library(maravel_pch_widgets STATIC ${_pch_dir}/pch_host_lib.cpp)
  target_link_libraries(maravel_pch_widgets PUBLIC Qt6::Widgets)
  target_precompile_headers(maravel_pch_widgets PRIVATE ${_maravel_pch_widgets})

  foreach(_host maravel_pch_core maravel_pch_widgets)
    set_target_properties(${_host} PROPERTIES AUTOMOC OFF)
  endforeach()
endif()

# The test programs' host, made in the tests' folder: QtTest defines that folder's paths
# (QT_TESTCASE_BUILDDIR, QT_TESTCASE_SOURCEDIR), and a precompiled header made with other
# values is refused.
function(maravel_pch_tests_host)
  if(NOT MARAVEL_PCH)
    return()
  endif()
  add_executable(maravel_pch_tests ${CMAKE_BINARY_DIR}/pch/pch_host_test.cpp)
  # The test programs link Network through the test support (QTest's headers look at it).
  target_link_libraries(maravel_pch_tests PRIVATE GTest::gtest GTest::gmock Qt6::Test Qt6::Widgets Qt6::Network)
  target_precompile_headers(maravel_pch_tests PRIVATE ${MARAVEL_PCH_TEST_HEADERS})
  maravel_test_optimisation(maravel_pch_tests)
  set_target_properties(maravel_pch_tests PROPERTIES AUTOMOC OFF)
endfunction()

# The test programs' own code is compiled without optimisation (the program's libraries they
# link keep theirs): optimising the tests' many small functions and GoogleTest's macros took
# most of the build's time and bought nothing at run time. The tests' precompiled header is
# made the same way (a precompiled header is refused under other optimisation macros).
option(MARAVEL_TESTS_UNOPTIMISED "Compile the test programs' own code with -O0" ON)
function(maravel_test_optimisation target)
  if(MARAVEL_TESTS_UNOPTIMISED)
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()

# maravel_use_pch(TARGET core|widgets|tests): the target reuses the shared headers.
function(maravel_use_pch target kind)
  if(NOT MARAVEL_PCH)
    return()
  endif()
  get_target_property(_off ${target} MARAVEL_NO_PCH)
  if(_off)
    return()
  endif()
  target_precompile_headers(${target} REUSE_FROM maravel_pch_${kind})
endfunction()

# The linker: mold or lld when installed (scripts/install-deps.sh installs lld), else the
# system's. CMake 3.25 has no LINKER_TYPE, so the option is given by hand.
find_program(MARAVEL_MOLD mold)
find_program(MARAVEL_LLD ld.lld)
if(MARAVEL_MOLD)
  add_link_options(-fuse-ld=mold)
elseif(MARAVEL_LLD)
  add_link_options(-fuse-ld=lld)
endif()

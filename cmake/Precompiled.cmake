# Shared precompiled headers and a faster linker: every CI run builds from an empty compiler
# cache, and most of its time went to parsing the same Qt and GoogleTest headers in every file
# and linking the test programs.
#
# Three host targets precompile the headers once; every other target reuses the host that
# matches what it links (the compiler takes a precompiled header only when the flags that
# shape code, -fPIC or -fPIE among them, are the same, so programs and libraries have hosts of
# their own). A target may set MARAVEL_NO_PCH to opt out.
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
set(_maravel_pch_tests ${_maravel_pch_widgets}
  <gtest/gtest.h> <gmock/gmock.h> <QTest> <QTemporaryDir> <QSignalSpy>)

if(MARAVEL_PCH)
  # ccache's preprocessed mode sees the precompiled header only through this option.
  if(CCACHE_PROGRAM AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-fpch-preprocess)
  endif()
  set(_pch_dir ${CMAKE_BINARY_DIR}/pch)
  file(WRITE ${_pch_dir}/pch_host_lib.cpp "// Host of the libraries' precompiled headers.\n")
  file(WRITE ${_pch_dir}/pch_host_test.cpp "// Host of the test programs' precompiled headers.\nint main() { return 0; }\n")

  add_library(maravel_pch_core STATIC ${_pch_dir}/pch_host_lib.cpp)
  target_link_libraries(maravel_pch_core PUBLIC Qt6::Core)
  target_precompile_headers(maravel_pch_core PRIVATE ${_maravel_pch_core})

  add_library(maravel_pch_widgets STATIC ${_pch_dir}/pch_host_lib.cpp)
  target_link_libraries(maravel_pch_widgets PUBLIC Qt6::Widgets)
  target_precompile_headers(maravel_pch_widgets PRIVATE ${_maravel_pch_widgets})

  add_executable(maravel_pch_tests ${_pch_dir}/pch_host_test.cpp)
  target_link_libraries(maravel_pch_tests PRIVATE GTest::gtest GTest::gmock Qt6::Test Qt6::Widgets)
  target_precompile_headers(maravel_pch_tests PRIVATE ${_maravel_pch_tests})
  foreach(_host maravel_pch_core maravel_pch_widgets maravel_pch_tests)
    set_target_properties(${_host} PROPERTIES AUTOMOC OFF)
  endforeach()
endif()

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

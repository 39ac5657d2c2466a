# The Qt and standard headers most of our sources include, parsed once per build and reused by
# the tests and the larger libraries: parsing them is most of the time a compile takes.
add_library(qtheaders OBJECT ${CMAKE_CURRENT_LIST_DIR}/qtheaders/qtheaders.cpp)
set_target_properties(qtheaders PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
target_link_libraries(qtheaders PRIVATE Qt6::Core)
# Of the other modules only the include paths: their QT_*_LIB macros would change what <QTest>
# declares in a test that does not link them.
foreach(module Gui Widgets Network SerialPort)
    target_include_directories(qtheaders PRIVATE
        $<TARGET_PROPERTY:Qt6::${module},INTERFACE_INCLUDE_DIRECTORIES>)
endforeach()
target_precompile_headers(qtheaders PRIVATE
    <QApplication> <QCheckBox> <QComboBox> <QLabel> <QLineEdit> <QMessageBox> <QPainter>
    <QPushButton> <QWidget>
    <QByteArray> <QDir> <QElapsedTimer> <QFile> <QList> <QMutex> <QObject> <QProcess> <QString>
    <QStringList> <QTemporaryDir> <QThread> <QTimer>
    <QTcpServer> <QTcpSocket> <QSerialPort>
    <array> <functional> <memory> <optional> <vector>)

# pultimo_use_qt_headers(<target>…): the targets compile with the shared precompiled headers.
function(pultimo_use_qt_headers)
    foreach(target ${ARGN})
        target_precompile_headers(${target} REUSE_FROM qtheaders)
    endforeach()
endfunction()

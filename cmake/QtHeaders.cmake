# The Qt and standard headers most of our sources include, parsed once per build and reused by
# the tests and the libraries: parsing them is most of the time a compile takes. Two sets: one
# without widgets, as a program without them must not see their declarations (the sanitizer's
# type checks would then want Qt Widgets linked), and one with them for the window's libraries.
set(PULTIMO_CORE_HEADERS
    <QByteArray> <QDir> <QElapsedTimer> <QFile> <QList> <QMutex> <QObject> <QProcess> <QString>
    <QStringList> <QTemporaryDir> <QThread> <QTimer>
    <QTcpServer> <QTcpSocket> <QSerialPort>
    <array> <functional> <memory> <optional> <vector>)
set(PULTIMO_WIDGET_HEADERS
    <QApplication> <QCheckBox> <QComboBox> <QLabel> <QLineEdit> <QMessageBox> <QPainter>
    <QPushButton> <QWidget>)

# qt_headers_host(<name> <module>…): a target that holds precompiled headers for others to reuse.
function(qt_headers_host name)
    add_library(${name} OBJECT ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/qtheaders/qtheaders.cpp)
    set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    target_link_libraries(${name} PRIVATE Qt6::Core)
    # Of the other modules only the include paths: their QT_*_LIB macros would change what
    # <QTest> declares in a test that does not link them.
    foreach(module ${ARGN})
        target_include_directories(${name} PRIVATE
            $<TARGET_PROPERTY:Qt6::${module},INTERFACE_INCLUDE_DIRECTORIES>)
    endforeach()
endfunction()

qt_headers_host(qtcoreheaders Network SerialPort)
target_precompile_headers(qtcoreheaders PRIVATE ${PULTIMO_CORE_HEADERS})
qt_headers_host(qtwidgetheaders Gui Widgets Network SerialPort)
target_precompile_headers(qtwidgetheaders PRIVATE ${PULTIMO_CORE_HEADERS} ${PULTIMO_WIDGET_HEADERS})

# pultimo_use_qt_headers(<target>… [WIDGETS]): the targets compile with the shared headers.
function(pultimo_use_qt_headers)
    cmake_parse_arguments(ARG "WIDGETS" "" "" ${ARGN})
    set(host qtcoreheaders)
    if(ARG_WIDGETS)
        set(host qtwidgetheaders)
    endif()
    foreach(target ${ARG_UNPARSED_ARGUMENTS})
        target_precompile_headers(${target} REUSE_FROM ${host})
    endforeach()
endfunction()

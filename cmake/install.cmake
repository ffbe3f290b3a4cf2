# Installation layout and the Debian package.
include(GNUInstallDirs)

# Reverse-domain id of the programs' desktop entries, icons, metainfo and
# polkit actions: <prefix>.stowa, <prefix>.tethra.
set(NORVIX_ID_PREFIX cn.com.corvane)
set(NORVIX_PACKAGE_NAME norvix-tools)

# Installs a file made from template with @BINDIR@ and @LIBEXECDIR@ replaced by
# the full paths of the installed programs' and helpers' folders. Made at
# install time, so that the prefix given to cmake --install or to CPack is the
# one named.
function(norvix_install_configured template destination)
    get_filename_component(name ${template} NAME_WLE)
    set(made ${CMAKE_CURRENT_BINARY_DIR}/installed/${name})
    install(CODE "
        set(BINDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
        set(LIBEXECDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBEXECDIR}\")
        configure_file(\"${CMAKE_CURRENT_SOURCE_DIR}/${template}\" \"${made}\" @ONLY)
        file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${destination}\" TYPE FILE FILES \"${made}\")")
endfunction()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${NORVIX_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Corvane)
set(CPACK_PACKAGE_CONTACT "norvix tools team <support@corvane.com.cn>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "database loader and connection manager of the norvix ERP product")
set(CPACK_PACKAGE_DESCRIPTION "The workstation tools of the norvix ERP product:
stowa, the local database loader, registers database files of this computer
as system ODBC data sources; tethra, the network connection manager, keeps
and tests connection profiles for the product's server databases. The
windows run as the desktop user; what only root may change is written by a
small helper that pkexec starts after polkit asks for the administrator's
password. norvixctl does the same work on the command line, for scripts and
configuration engines such as Ansible.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.corvane.com.cn)
# Libraries (Qt 6, unixODBC) come from dpkg-shlibdeps. Not linked but needed:
# Firebird's client library (loaded when first used), Qt's X11 platform
# plugin, the icon theme's index, pkexec.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libfbclient2 (>= 3.0), qt6-qpa-plugins, hicolor-icon-theme, pkexec")
# The Chinese texts need CJK glyphs; Qt's Wayland platform plugin keeps the
# windows native on a Wayland desktop (without it they run under XWayland);
# the drivers are those the tools name by default (Access, PostgreSQL,
# FreeTDS) and those their data sources may use.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, odbc-mdbtools, odbc-postgresql, qt6-wayland, tdsodbc, unixodbc")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libsqliteodbc, odbc-mariadb")
include(CPack)

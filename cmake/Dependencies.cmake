# Every third-party library comes from Debian packages (scripts/install-deps installs them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(glm REQUIRED)
find_package(fmt REQUIRED)

# The engine and the game are object libraries: every program links all of their objects, so the
# components that register themselves from their own .cpp are never dropped by the linker.
function(rs_link_engine target)
  target_link_libraries(${target} PRIVATE rs_game rs_platform)
endfunction()

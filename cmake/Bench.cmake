find_package(benchmark QUIET)
file(GLOB RUVO_BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
if(benchmark_FOUND AND RUVO_BENCH_SOURCES)
  add_executable(ruvo_bench ${RUVO_BENCH_SOURCES})
  target_link_libraries(ruvo_bench PRIVATE ruvo_engine benchmark::benchmark benchmark::benchmark_main)
  target_precompile_headers(ruvo_bench REUSE_FROM ruvo_engine)
  # Benchmarks share fixtures with the tests (tests/support, ...).
  target_include_directories(ruvo_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(ruvo_bench PRIVATE
    RUVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}" RUVO_BUNDLE_DIR="${RUVO_BUNDLE_DIR}"
    RUVO_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
  # The start-up benchmark closes the window with ruvo_xclose.
  add_dependencies(ruvo_bench drelmo_demo ruvo_bundle ruvo_xclose)
endif()

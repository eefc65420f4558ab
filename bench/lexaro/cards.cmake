# Enter to article loaded in a card window, and memory with one card open.
if(LEXARO_BENCH AND TARGET lexaro_cards)
  add_executable(lexaro_card_bench ${CMAKE_CURRENT_LIST_DIR}/card_bench.cpp)
  set_target_properties(lexaro_card_bench PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(lexaro_card_bench PRIVATE lexaro_cards lexaro_warnings)
  target_compile_definitions(lexaro_card_bench PRIVATE LEXARO_BIN_DIR="${LEXARO_BIN_DIR}")
endif()

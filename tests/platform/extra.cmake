# The test that the notes on the data files allocate nothing counts the
# calls of operator new.
target_sources(test_platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../support/counting_new.cpp)

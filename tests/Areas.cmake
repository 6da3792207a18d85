# The folders of tests/ whose tests run the program against the fake
# platform, one test program each (test_<area>): built by the Linux build
# (tests/), the Windows build under Wine (tests/windows) and the web build
# under Node (tests/web).
set(PROJECT1_FAKE_TEST_AREAS sim render input display shell app)

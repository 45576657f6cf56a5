# The package's client script with the expected output read from a file (a
# text with line breaks does not pass well on a command line).
file(READ "${KEL_EXPECT_FILE}" KEL_EXPECT)
include("${KEL_PACKAGE_CLIENT_SCRIPT}")

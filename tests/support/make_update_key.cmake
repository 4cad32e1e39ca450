# Makes a minisign key pair for the update tests in DIR and a source file
# that makes a program linked with it trust that key (and the publisher
# PUBLISHER, empty unless given) in place of the ones it was configured with. Run at build time, so no secret key lies in the
# source tree; the program itself never trusts it.
find_program(MINISIGN minisign REQUIRED)
file(MAKE_DIRECTORY ${DIR})
execute_process(
    COMMAND ${MINISIGN} -G -f -W -p ${DIR}/key.pub -s ${DIR}/key
    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "minisign could not make the update test key")
endif()
file(STRINGS ${DIR}/key.pub lines)
list(GET lines 1 public_key)
file(WRITE ${DIR}/test_update_trust.cpp.new
"// Made by make_update_key.cmake for the tests; never part of the program.
#include \"online/service/installer_trust.h\"

namespace orvane::online {

std::string_view trusted_update_key() { return \"${public_key}\"; }

std::string_view trusted_update_publisher() { return \"${PUBLISHER}\"; }

}  // namespace orvane::online
")
file(RENAME ${DIR}/test_update_trust.cpp.new ${DIR}/test_update_trust.cpp)

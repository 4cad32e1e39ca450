# Authenticode-signs one Windows executable in place with osslsigncode.
#   cmake -DFILE=x.exe -DPKCS12=cert.p12 -DPASSWORD_FILE=pass.txt
#         [-DTIMESTAMP_URL=http://...] [-DOSSLSIGNCODE=/usr/bin/osslsigncode]
#         -P sign.cmake
# The password is read from its file by osslsigncode itself, so it never
# appears on a command line.
foreach(var FILE PKCS12 PASSWORD_FILE)
    if(NOT ${var})
        message(FATAL_ERROR "sign.cmake: ${var} is not set")
    endif()
endforeach()
if(NOT OSSLSIGNCODE)
    set(OSSLSIGNCODE osslsigncode)
endif()
set(signed "${FILE}.signed")
set(timestamp "")
if(TIMESTAMP_URL)
    set(timestamp -ts "${TIMESTAMP_URL}")
endif()
file(REMOVE "${signed}")
execute_process(
    COMMAND "${OSSLSIGNCODE}" sign -pkcs12 "${PKCS12}" -readpass "${PASSWORD_FILE}"
            -h sha256 -n "Orvane Media Player" ${timestamp} -in "${FILE}" -out "${signed}"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
    file(REMOVE "${signed}")
    message(FATAL_ERROR "Could not sign ${FILE}:\n${out}")
endif()
file(RENAME "${signed}" "${FILE}")
# osslsigncode writes a new file without the execute bits of the old one.
file(CHMOD "${FILE}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
     GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

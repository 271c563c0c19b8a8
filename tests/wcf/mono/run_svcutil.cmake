# The WSDL test: the C++ host's WSDL for one binding is read by Mono's
# svcutil, which generates a C# client; that client compiles with mcs
# together with WsdlClientCheck.cs, which uses its contract and data
# contracts, and the check runs.
#
# Variables: WRITER, SVCUTIL, MCS, MONO, CHECK (WsdlClientCheck.cs), CASE
# (soap11, soap12), WORK_DIR; SERVICE (optional: telemetry) the service
# whose WSDL valdra_wsdl_writer writes.
set(dir ${WORK_DIR}/${CASE}${SERVICE})
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir})
set(wsdl ${dir}/service.wsdl)

execute_process(COMMAND ${WRITER} ${CASE} ${wsdl} ${SERVICE} RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "valdra_wsdl_writer failed (${rc}): ${err}")
endif()

# Mono's svcutil reads WSDL through a URL (DISCO); a file URL keeps it local.
execute_process(COMMAND ${SVCUTIL} --noConfig --noLogo -o:${dir}/generated.cs file://${wsdl}
  WORKING_DIRECTORY ${dir} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
if(NOT rc EQUAL 0 OR NOT EXISTS ${dir}/generated.cs)
  file(READ ${wsdl} text)
  message(FATAL_ERROR "svcutil refused the WSDL (${rc}):\n${out}\n${err}\nWSDL:\n${text}")
endif()

execute_process(COMMAND ${MCS} -nologo -r:System.ServiceModel -r:System.Runtime.Serialization -out:${dir}/check.exe
                        ${dir}/generated.cs ${CHECK}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  file(READ ${dir}/generated.cs generated)
  message(FATAL_ERROR "The generated client does not compile (${rc}):\n${out}\n${err}\nGenerated:\n${generated}")
endif()

execute_process(COMMAND ${MONO} ${dir}/check.exe ${CASE} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
  TIMEOUT 60)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "The generated client's check failed (${rc}):\n${out}\n${err}")
endif()
message(STATUS "${out}")

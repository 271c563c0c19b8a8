# The shared libraries' dynamic symbols (LIBRARIES: the components' files,
# comma-separated): the public API is there, internal pieces are not, apart
# from those that public headers' inline code calls.
string(REPLACE "," ";" libraries "${LIBRARIES}")
set(symbols "")
foreach(library IN LISTS libraries)
  execute_process(COMMAND ${NM} -D -C --defined-only ${library} OUTPUT_VARIABLE library_symbols RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm failed on ${library}")
  endif()
  string(APPEND symbols "${library_symbols}")
endforeach()

foreach(public
    "Valdra::Common::Toolkit::ByteDomain::FrameCheckHelper::CalculateCrc16"
    "Valdra::Common::Toolkit::Log::ValdraLogger::WriteLog"
    "Valdra::Common::Toolkit::Platform::Threading::Monitor::Enter"
    "typeinfo for Valdra::Common::Toolkit::Platform::Exception"
    "vtable for Valdra::Common::Toolkit::Platform::ArgumentNullException")
  string(FIND "${symbols}" "${public}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "no component library exports ${public}")
  endif()
endforeach()

# Internal classes that public inline code (templates of the type system)
# calls; every other internal symbol stays hidden.
set(allowed_internal "TypeRegistry|TypeAccess|TypeNames|AccessorInvoker|TypeInformation|ObjectAccess|ActivationScope|ArgumentFits|ArgumentList|PropertyAccessor|MethodInvoker|ConstructorInvoker|ErasedConstructor|Enumerator")
string(REGEX MATCHALL "[^\n]*::internal::[^\n]*" internal_symbols "${symbols}")
set(unexpected "")
foreach(symbol ${internal_symbols})
  if(NOT symbol MATCHES "::internal::(${allowed_internal})")
    string(APPEND unexpected "\n  ${symbol}")
  endif()
endforeach()
if(unexpected)
  message(FATAL_ERROR "the shared library exports internal symbols:${unexpected}")
endif()
foreach(hidden LoggerCache MonitorRegistry SoapEnvelope BackEndConfiguration Crc16)
  if(symbols MATCHES "::internal::${hidden}")
    message(FATAL_ERROR "the shared library exports internal ${hidden}")
  endif()
endforeach()
list(LENGTH internal_symbols internal_count)
message(STATUS "exported internal symbols (called by public inline code): ${internal_count}")

# The renderer's shader files: each is a 4-byte version token (minor 0, major 3, then 0xFFFE for
# vertex or 0xFFFF for pixel shaders) followed by the GLSL source kept beside this file. They are
# written into the build tree's data/Direct3D9, where programs started from the build tree find them.
set(ZYL_SHADER_DIR ${CMAKE_BINARY_DIR}/data/Direct3D9)
file(GLOB zyl_shader_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.glsl)
set(zyl_shader_outputs "")
foreach(src IN LISTS zyl_shader_sources)
  get_filename_component(name ${src} NAME)
  string(REGEX REPLACE "\\.glsl$" "" out ${name})
  if(out MATCHES "\\.vsh$")
    set(token "\\000\\003\\376\\377")
  else()
    set(token "\\000\\003\\377\\377")
  endif()
  add_custom_command(OUTPUT ${ZYL_SHADER_DIR}/${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZYL_SHADER_DIR}
    COMMAND sh -c "printf '${token}' > \"$0\" && cat \"$1\" >> \"$0\"" ${ZYL_SHADER_DIR}/${out} ${src}
    DEPENDS ${src}
    VERBATIM)
  list(APPEND zyl_shader_outputs ${ZYL_SHADER_DIR}/${out})
endforeach()
add_custom_target(zyl_shaders ALL DEPENDS ${zyl_shader_outputs})

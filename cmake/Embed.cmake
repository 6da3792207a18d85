# project1_embed(<target> <symbol> <file>): compiles the bytes of <file> into
# <target> as `extern const unsigned char <symbol>[]` and
# `extern const std::uint64_t <symbol>_size` (eight bytes on every target),
# through the assembler's .incbin, so that a large file costs no C++ compile
# at all. ELF (Linux) and PE/COFF (Windows) name their sections and symbols
# differently; the rest is the same. WebAssembly objects (the web build) give
# each symbol a data section and a size of its own.
function(project1_embed target symbol file)
  set(asm ${CMAKE_CURRENT_BINARY_DIR}/embed_${symbol}.S)
  if(EMSCRIPTEN)
    file(WRITE ${asm}.in
"    .section .rodata.${symbol},\"\",@
    .global ${symbol}
    .p2align 4
${symbol}:
    .incbin \"${file}\"
.L${symbol}_end:
    .size ${symbol}, .L${symbol}_end - ${symbol}
    .section .rodata.${symbol}_size,\"\",@
    .global ${symbol}_size
    .p2align 3
${symbol}_size:
    .int64 .L${symbol}_end - ${symbol}
    .size ${symbol}_size, 8
")
    configure_file(${asm}.in ${asm} COPYONLY)
    set_source_files_properties(${asm} PROPERTIES OBJECT_DEPENDS ${file})
    target_sources(${target} PRIVATE ${asm})
    return()
  endif()
  if(WIN32)
    set(section ".section .rdata,\"dr\"")
    set(data_type "")
    set(size_type "")
    set(stack_note "")
  else()
    set(section ".section .rodata")
    set(data_type "    .type ${symbol}, @object\n")
    set(size_type "    .type ${symbol}_size, @object\n")
    set(stack_note "    .section .note.GNU-stack,\"\",@progbits\n")
  endif()
  file(WRITE ${asm}.in
"    ${section}
    .global ${symbol}
${data_type}    .balign 16
${symbol}:
    .incbin \"${file}\"
${symbol}_end:
    .global ${symbol}_size
${size_type}    .balign 8
${symbol}_size:
    .quad ${symbol}_end - ${symbol}
${stack_note}")
  configure_file(${asm}.in ${asm} COPYONLY)
  set_source_files_properties(${asm} PROPERTIES OBJECT_DEPENDS ${file})
  target_sources(${target} PRIVATE ${asm})
endfunction()

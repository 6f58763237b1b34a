# The fuzz targets: fuzz/NAME_fuzz.cpp each.
set(RV417K_FUZZ_TARGETS key_decoder command_line title_file codeplug_image image_text port_table row_list)

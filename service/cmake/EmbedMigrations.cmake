# Writes OUTPUT, a C++ source holding every INPUT_DIR/*.sql file as a raw string,
# sorted by name, for storage/migrations.cpp.
file(GLOB files ${INPUT_DIR}/*.sql)
list(SORT files)
set(body "")
foreach(path IN LISTS files)
  get_filename_component(name ${path} NAME)
  file(READ ${path} text)
  string(APPEND body "    {\"${name}\", R\"keldran_sql(${text})keldran_sql\"},\n")
endforeach()
file(WRITE ${OUTPUT}.tmp
"#include \"storage/migrations.h\"\n\nnamespace keldran::storage {\n\n"
"const std::vector<MigrationFile>& embeddedMigrationFiles() {\n"
"  static const std::vector<MigrationFile> files = {\n${body}  };\n  return files;\n}\n\n"
"}  // namespace keldran::storage\n")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)

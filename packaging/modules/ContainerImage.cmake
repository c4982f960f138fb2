# SPDX-License-Identifier: MIT
# The container image of the static Linux programs, an OCI archive in the build tree: only the
# two programs (on PATH), their licence texts and the notices, from the install rules.
#   cmake --build --preset PRESET --target oci-image
# writes build/PRESET/temp-template-VERSION-linux-ARCHITECTURE.oci.tar; packaging/scripts/OciImage.cmake
# makes it, and the index over several architectures.

set(TEMP_TEMPLATE_OCI_IMAGE "${PROJECT_BINARY_DIR}/${CPACK_PACKAGE_FILE_NAME}.oci.tar")
set(stage "${PROJECT_BINARY_DIR}/oci-image-stage")
set(files usr/bin/temp usr/bin/template "usr/${TEMP_TEMPLATE_LICENCE_DESTINATION}"
    "usr/${TEMP_TEMPLATE_DOC_DESTINATION}/THIRD-PARTY-NOTICES.md")
add_custom_target(temp_template_oci_image
    COMMAND "${CMAKE_COMMAND}" -E rm -rf "${stage}"
    COMMAND "${CMAKE_COMMAND}" --install "${PROJECT_BINARY_DIR}" --prefix "${stage}/usr" --strip
        --component Unspecified
    COMMAND "${CMAKE_COMMAND}" --install "${PROJECT_BINARY_DIR}" --prefix "${stage}/usr"
        --component licences
    COMMAND "${CMAKE_COMMAND}" -DMODE=image "-DROOTFS=${stage}" "-DFILES=${files}"
        "-DOUTPUT=${TEMP_TEMPLATE_OCI_IMAGE}" "-DARCHITECTURE=${TEMP_TEMPLATE_OCI_ARCHITECTURE}"
        "-DVARIANT=${TEMP_TEMPLATE_OCI_VARIANT}" "-DVERSION=${PROJECT_VERSION}"
        "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}" "-DLICENCE=${TEMP_TEMPLATE_SHIPPED_LICENCE}"
        "-DCREATED=${TEMP_TEMPLATE_SOURCE_DATE_EPOCH}" "-DREF_NAME=${CPACK_PACKAGE_NAME}:${PROJECT_VERSION}"
        "-DTITLE=${CPACK_PACKAGE_NAME}" "-DURL=${CPACK_PACKAGE_HOMEPAGE_URL}"
        "-DDESCRIPTION=${CPACK_PACKAGE_DESCRIPTION_SUMMARY}" -P "${CMAKE_CURRENT_LIST_DIR}/../scripts/OciImage.cmake"
    COMMAND "${CMAKE_COMMAND}" -E rm -rf "${stage}"
    BYPRODUCTS "${TEMP_TEMPLATE_OCI_IMAGE}" "${TEMP_TEMPLATE_OCI_IMAGE}.sha256"
    COMMENT "Writing the container image ${CPACK_PACKAGE_FILE_NAME}.oci.tar"
    VERBATIM)
add_dependencies(temp_template_oci_image temp_template_temp temp_template_template
    temp_template_man_pages temp_template_changelog)
# The name users type.
add_custom_target(oci-image DEPENDS temp_template_oci_image)

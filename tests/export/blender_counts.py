# Imports each file named after "--" into an empty scene, as the README's recipe
# does, and prints what a modder would see: one line per file,
# "COUNTS <file> objects N faces N vertices N materials N images N".
import sys

import bpy

for path in sys.argv[sys.argv.index("--") + 1:]:
    bpy.ops.wm.read_factory_settings(use_empty=True)
    if path.lower().endswith(".obj"):
        bpy.ops.wm.obj_import(filepath=path)
    else:
        # Blender 3.4 reads the file's normals only with numpy before 1.24.
        shading = {"import_shading": "SMOOTH"} if bpy.app.version < (4, 0) else {}
        bpy.ops.import_scene.gltf(filepath=path, **shading)
    meshes = [o for o in bpy.context.scene.objects if o.type == "MESH"]
    materials, images = set(), set()
    for o in meshes:
        for slot in o.material_slots:
            if not slot.material:
                continue
            materials.add(slot.material.name)
            for link in slot.material.node_tree.links if slot.material.node_tree else []:
                node = link.from_node
                # An image counts when it has pixels and reaches the shader's colour.
                if (node.type == "TEX_IMAGE" and node.image and link.to_socket.name == "Base Color"
                        and node.image.size[0] > 0):
                    images.add(node.image.filepath or node.image.name)
    print("COUNTS %s objects %d faces %d vertices %d materials %d images %d" % (
        path, len(meshes), sum(len(o.data.polygons) for o in meshes), sum(len(o.data.vertices) for o in meshes),
        len(materials), len(images)))

"""Our art library: meshes, skeletons, clips and the .glb writer the asset scripts share."""

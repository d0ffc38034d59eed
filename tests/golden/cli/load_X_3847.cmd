load X_3847
